// SPDX-License-Identifier: MIT
// The page against the native program: a generated catalog of 10^6 lines
// (bench/run_bench.py's generator: every line rewritten, field 1, full name,
// overwrite all) converted by the native skymarks, by skymarks.js under node,
// and in the page in headless Chromium, five times each in turn; the median.
// The page's time runs from the click on Convert to the message, the
// download offered; its output is checked against the native one.
//
//   node bench/web_bench.mjs NATIVE_BUILD WEB_BUILD [LINES]
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const [nativeBuild, webBuild, linesArgument] = process.argv.slice(2);
if (!nativeBuild || !webBuild) {
  console.error('usage: node bench/web_bench.mjs NATIVE_BUILD WEB_BUILD [LINES]');
  process.exit(2);
}
const lines = Number(linesArgument || 1000000);
const native = path.resolve(nativeBuild, 'skymarks');
const script = path.resolve(webBuild, 'skymarks.js');
const page = path.resolve(webBuild, 'skymarks.html');
const rounds = 5;
const answers = 'GEN\n1\nF\nY\n';

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'skymarks-web-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

function timed(command, args) {
  fs.rmSync(path.join(folder, 'NEW.VNX'), { force: true });
  const started = process.hrtime.bigint();
  execFileSync(command, args, { cwd: folder, input: answers, stdio: ['pipe', 'ignore', 'inherit'] });
  return Number(process.hrtime.bigint() - started) / 1e6;
}

try {
  execFileSync('python3', ['-c', `import sys; sys.path.insert(0, ${JSON.stringify(here)}); import run_bench; ` +
    `run_bench.generate(${JSON.stringify(path.join(folder, 'GEN.VNX'))}, ${lines})`]);
  const catalogBytes = fs.statSync(path.join(folder, 'GEN.VNX')).size;

  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args });
  const tab = await browser.newPage();
  await tab.goto(`${pathToFileURL(page).href}?field=1&write=name&overwrite=all`);
  await (await tab.$('input[type=file]')).uploadFile(path.join(folder, 'GEN.VNX'));
  await tab.waitForSelector('form[data-catalog="ready"]');

  async function inPage() {
    await tab.evaluate(() => { document.querySelector('[role=status]').textContent = ''; });
    const started = process.hrtime.bigint();
    await tab.click('#convert');
    await tab.waitForFunction(() => document.querySelector('a[download="NEW.VNX"]').href !== '' &&
      !document.querySelector('a[download="NEW.VNX"]').hidden, { timeout: 300000, polling: 5 });
    return Number(process.hrtime.bigint() - started) / 1e6;
  }

  const times = { native: [], node: [], page: [] };
  for (let round = 0; round < rounds; round++) {
    times.native.push(timed(native, []));
    times.node.push(timed(process.execPath, [script]));
    times.page.push(await inPage());
  }
  const expected = sha256(fs.readFileSync(path.join(folder, 'NEW.VNX')));
  const offered = await tab.evaluate(async () => {
    const bytes = await (await fetch(document.querySelector('a[download="NEW.VNX"]').href)).arrayBuffer();
    return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), (b) => b.toString(16).padStart(2, '0')).join('');
  });
  await browser.close();
  if (offered !== expected) throw new Error('the page gave another NEW.VNX than the native program');

  const base = median(times.native);
  console.log(`${lines.toLocaleString('en')} lines, ${(catalogBytes / 1048576).toFixed(1)} MiB; median of ${rounds} runs`);
  console.log(`${'program'.padEnd(24)}${'ms'.padStart(8)}${'lines/s'.padStart(12)}${'ratio'.padStart(7)}`);
  for (const [name, label] of [['native', 'native skymarks'], ['node', 'skymarks.js (node)'], ['page', 'skymarks.html (Chromium)']]) {
    const ms = median(times[name]);
    console.log(`${label.padEnd(24)}${ms.toFixed(0).padStart(8)}${Math.round(lines / (ms / 1000)).toLocaleString('en').padStart(12)}` +
      `${(ms / base).toFixed(2).padStart(7)}`);
  }
} finally {
  fs.rmSync(folder, { recursive: true, force: true });
}
