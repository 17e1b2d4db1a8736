// SPDX-License-Identifier: MIT
// Screenshots of the page, to be looked at: at 1280 and 390 pixels wide, the
// empty page, the page after a run of the sample, and the page with the
// address's refused values and a file that is not a catalog; each whole, and
// in screens of 900 pixels. Not a test:
//
//   node tests/web/screenshots.mjs PAGE FOLDER
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const sample = path.resolve(here, '..', '..', 'examples', 'SAMPLE.VNX');
const [pagePath, folder] = process.argv.slice(2);
if (!pagePath || !folder) {
  console.error('usage: node tests/web/screenshots.mjs PAGE FOLDER');
  process.exit(2);
}
fs.mkdirSync(folder, { recursive: true });
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'skymarks-shots-'));
const picture = path.join(scratch, 'PICTURE.PNG');
fs.writeFileSync(picture, Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'));

const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args });
const base = pathToFileURL(path.resolve(pagePath)).href;

async function shot(name, width, query, act) {
  const page = await browser.newPage();
  await page.setViewport({ width, height: 900 });
  await page.goto(base + query);
  await page.waitForFunction(() => !document.getElementById('choices').disabled || document.querySelector('[role=status]').textContent);
  if (act) await act(page);
  const file = path.join(folder, `${name}-${width}.png`);
  await page.screenshot({ path: file, fullPage: true });
  console.log(file);
  // The long page also in screens of 900 pixels, each readable at full size.
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  for (let part = 0; part * 900 < height; part++) {
    const piece = path.join(folder, `${name}-${width}-${part + 1}.png`);
    await page.screenshot({ path: piece, clip: { x: 0, y: part * 900, width, height: Math.min(900, height - part * 900) },
      captureBeyondViewport: true });
  }
  await page.close();
}

async function run(page, file) {
  await (await page.$('input[type=file]')).uploadFile(file);
  await page.waitForSelector(`form[data-catalog="ready"][data-catalog-name="${path.basename(file)}"]`);
  await page.click('#convert');
  await page.waitForFunction(() => !['', 'Working......'].includes(document.querySelector('[role=status]').textContent));
}

try {
  for (const width of [1280, 390]) {
    await shot('empty', width, '');
    await shot('after-run', width, '?field=3&write=abbreviation&overwrite=prefix&prefix=UNK', (page) => run(page, sample));
    await shot('refused-address', width, '?field=9&write=x&equinox=J20', (page) =>
      page.waitForFunction(() => document.querySelector('[role=status]').textContent.includes('equinox=J20')));
    await shot('not-a-catalog', width, '', (page) => run(page, picture));
  }
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
