// SPDX-License-Identifier: MIT
// The page's sky chart with many objects: a generated catalog (bench/run_bench.py's
// generator: positions spread evenly over the sphere) converted in the page in
// headless Chromium, then the chart drawn again, whole and zoomed, several
// times each. Printed: the time from the run's outcome to the chart shown
// (each object's constellation found and the first drawing), and the median
// and the longest of the drawings, at 1280 and at 390 pixels wide.
//
//   node bench/chart_bench.mjs WEB_BUILD [LINES]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const [webBuild, linesArgument] = process.argv.slice(2);
if (!webBuild) {
  console.error('usage: node bench/chart_bench.mjs WEB_BUILD [LINES]');
  process.exit(2);
}
const lines = Number(linesArgument || 1000000);
const page = path.resolve(webBuild, 'skymarks.html');
const rounds = 7;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'skymarks-chart-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  execFileSync('python3', ['-c', `import sys; sys.path.insert(0, ${JSON.stringify(here)}); import run_bench; ` +
    `run_bench.generate(${JSON.stringify(path.join(folder, 'GEN.VNX'))}, ${lines})`]);
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args });
  console.log(`${lines.toLocaleString('en')} objects; ${rounds} drawings each`);
  console.log(`${'width'.padEnd(8)}${'view'.padEnd(12)}${'shown ms'.padStart(10)}${'median ms'.padStart(11)}${'longest ms'.padStart(12)}`);
  for (const width of [1280, 390]) {
    const tab = await browser.newPage();
    await tab.setViewport({ width, height: 900 });
    await tab.goto(`${pathToFileURL(page).href}?field=1&write=name&overwrite=all`);
    await (await tab.$('input[type=file]')).uploadFile(path.join(folder, 'GEN.VNX'));
    await tab.waitForSelector('form[data-catalog="ready"]');
    await tab.click('#convert');
    await tab.waitForFunction(() => performance.getEntriesByName('sky chart shown').length > 0,
      { timeout: 170000, polling: 100 });
    const shown = await tab.evaluate(() => performance.getEntriesByName('sky chart shown').pop().duration);
    for (const [view, button] of [['whole sky', '#zoom-whole'], ['zoomed 2x', '#zoom-in']]) {
      await tab.evaluate(() => performance.clearMeasures('sky chart drawn'));
      for (let round = 0; round < rounds; round++) {
        if (button === '#zoom-in') await tab.click('#zoom-whole');
        await tab.click(button);
      }
      const drawn = await tab.evaluate(() => performance.getEntriesByName('sky chart drawn').map((e) => e.duration));
      const kept = button === '#zoom-in' ? drawn.filter((_, i) => i % 2 === 1) : drawn;
      console.log(`${String(width).padEnd(8)}${view.padEnd(12)}${(view === 'whole sky' ? shown.toFixed(0) : '').padStart(10)}` +
        `${median(kept).toFixed(0).padStart(11)}${Math.max(...kept).toFixed(0).padStart(12)}`);
    }
    await tab.close();
  }
  await browser.close();
} finally {
  fs.rmSync(folder, { recursive: true, force: true });
}
