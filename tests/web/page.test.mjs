// SPDX-License-Identifier: MIT
// The page, skymarks.html, in headless Chromium: what a user and a script meet.
// SKYMARKS_PAGE is the built page; SKYMARKS_NATIVE the native program, whose
// output a large catalog is compared with. Run: node --test tests/web/
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..', '..');
const pagePath = path.resolve(process.env.SKYMARKS_PAGE || path.join(source, 'build-web', 'skymarks.html'));
const native = process.env.SKYMARKS_NATIVE ? path.resolve(process.env.SKYMARKS_NATIVE) : '';
const sample = fs.readFileSync(path.join(source, 'examples', 'SAMPLE.VNX'));
const sampleExpected = fs.readFileSync(path.join(source, 'examples', 'SAMPLE-expected.VNX'));
const sampleQuery = '?field=3&write=abbreviation&overwrite=prefix&prefix=UNK';  // the README's answers
const complete = "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. ";

let browser;
let folder;
let server;
let serverUrl;

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'skymarks-page-'));
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args });
  // Any static server will do: this one gives the page's folder, nothing more.
  server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    if (name !== path.basename(pagePath)) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    fs.createReadStream(pagePath).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  serverUrl = `http://127.0.0.1:${server.address().port}/${path.basename(pagePath)}`;
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

function write(name, bytes) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// A catalog line: fields 1 and 3, the position in columns 60-68 and 70-78.
function catalogLine(field1, field3, ra, dec, tail = '') {
  return `${field1.padEnd(12)}${''.padEnd(12)}${field3.padEnd(12)}${''.padEnd(23)}${ra.padStart(9)} ${dec.padStart(9)}${tail}`;
}

// A page at `query`, watched: every error it shows and every request beyond
// the page itself (there must be none: the page works offline) is kept.
async function openPage(query = '', base = pathToFileURL(pagePath).href) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('workercreated', (worker) => worker.on('console', (m) => {
    if (m.type() === 'error') problems.push(`worker console error: ${m.text()}`);
  }));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(base) && !url.startsWith('blob:') && !url.startsWith('data:')) problems.push(`fetched ${url}`);
    request.continue();
  });
  await page.goto(base + query);
  page.problems = problems;
  return page;
}

async function choose(page, file) {
  const input = await page.$('input[type=file]');
  await input.uploadFile(file);
  await page.waitForSelector('form[data-catalog="ready"]');
}

async function status(page) {
  return page.$eval('[role=status]', (e) => e.textContent);
}

// Clicks Convert and waits for the run's message (the status leaves "Working......").
async function convert(page) {
  const [button] = await page.$$('xpath/.//button[normalize-space(.)="Convert"]');
  assert.ok(button, 'a button whose text is Convert');
  await button.click();
  await page.waitForFunction(() => {
    const text = document.querySelector('[role=status]').textContent;
    return text !== '' && text !== 'Working......';
  }, { timeout: 60000 });
  return status(page);
}

// NEW.VNX as the page offers it, or null when it offers none.
async function offered(page) {
  return page.evaluate(async () => {
    const link = document.querySelector('a[download="NEW.VNX"]');
    if (!link || link.hidden || !link.href) return null;
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(text);
  }).then((b64) => (b64 === null ? null : Buffer.from(b64, 'base64')));
}

// SHA-256 and length of NEW.VNX as offered, computed in the page.
async function offeredDigest(page) {
  return page.evaluate(async () => {
    const link = document.querySelector('a[download="NEW.VNX"]');
    const bytes = await (await fetch(link.href)).arrayBuffer();
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return { length: bytes.byteLength, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
  });
}

async function close(page) {
  const problems = page.problems;
  await page.close();
  assert.deepEqual(problems, []);
}

// The native program's NEW.VNX for `bytes` and `answers`, in a folder of its own.
function nativeOutput(bytes, answers) {
  const work = fs.mkdtempSync(path.join(folder, 'native-'));
  fs.writeFileSync(path.join(work, 'CAT.VNX'), bytes);
  execFileSync(native, [], { cwd: work, input: ['CAT', ...answers].map((a) => `${a}\n`).join(''), stdio: ['pipe', 'ignore', 'inherit'] });
  return fs.readFileSync(path.join(work, 'NEW.VNX'));
}

describe('the sample', () => {
  for (const [where, base] of [['from file://', null], ['from a static server', 'server']]) {
    test(`converts byte for byte ${where}`, async () => {
      const page = await openPage(sampleQuery, base ? serverUrl : undefined);
      await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
      assert.equal(await convert(page), complete);
      assert.deepEqual(await offered(page), sampleExpected);
      await close(page);
    });
  }

  test('at its J2000.0 positions, precessed from the equinox given, gets the same constellations', async () => {
    const j2000 = path.join(source, 'examples', 'SAMPLE-J2000.VNX');
    const page = await openPage(`${sampleQuery}&equinox=J2000`);
    await choose(page, j2000);
    assert.equal(await convert(page), complete);
    const output = await offered(page);
    const fields = (bytes) => bytes.toString('latin1').split('\r\n').map((l) => l.slice(24, 36));
    assert.deepEqual(fields(output), fields(sampleExpected));
    if (native) {
      const work = fs.mkdtempSync(path.join(folder, 'native-'));
      fs.copyFileSync(j2000, path.join(work, 'SAMPLE.VNX'));
      execFileSync(native, ['--equinox=J2000'], { cwd: work, input: 'SAMPLE\n3\n3\nN\nY\nUNK\n', stdio: ['pipe', 'ignore', 'inherit'] });
      assert.deepEqual(output, fs.readFileSync(path.join(work, 'NEW.VNX')));
    }
    await close(page);
  });

  test('previews the first lines with the field written marked, and counts the lines', async () => {
    const page = await openPage(sampleQuery);
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    await convert(page);
    const before = await page.$eval('#before', (e) => e.textContent.split('\n'));
    const afterLines = await page.$eval('#after', (e) => e.textContent.split('\n'));
    const marked = await page.$$eval('#after mark', (marks) => marks.map((m) => m.textContent));
    assert.equal(before[0], sample.toString('latin1').split('\r\n')[0]);
    assert.equal(afterLines[0], sampleExpected.toString('latin1').split('\r\n')[0]);
    // Sirius, Canopus and Rigil Kentaurus get their field 3; Algol's ?Per is kept.
    assert.deepEqual(marked.slice(0, 3), ['CMa         ', 'Car         ', 'Cen         ']);
    const counts = await page.$$eval('#counts-rows tr', (rows) => rows.map((r) => Array.from(r.cells, (c) => c.textContent)));
    const expected = new Map();
    for (const line of sampleExpected.toString('latin1').split('\r\n').filter(Boolean)) {
      const field = line.slice(24, 27);
      if (/^[A-Z][A-Za-z]{2}$/.test(field) && line.slice(27, 36).trim() === '') expected.set(field, (expected.get(field) || 0) + 1);
    }
    assert.deepEqual(new Map(counts.map(([abbreviation, , lines]) => [abbreviation, Number(lines)])), expected);
    assert.deepEqual(counts.find((c) => c[0] === 'CMa'), ['CMa', 'CanisMajor', String(expected.get('CMa'))]);
    await close(page);
  });
});

describe('the contract for scripts', () => {
  test('one file chooser, a Convert button, a status and the options from the query', async () => {
    const cases = [
      ['', { field: '1', write: 'abbreviation', overwrite: 'blank', prefix: '' }],
      ['?field=5&write=name&overwrite=all', { field: '5', write: 'name', overwrite: 'all', prefix: '' }],
      ['?field=2&overwrite=suffix&prefix=%20M%2C%22x', { field: '2', write: 'abbreviation', overwrite: 'suffix', prefix: ' M,"x' }],
      ['?field=3&write=abbreviation&overwrite=prefix&prefix=UNK', { field: '3', write: 'abbreviation', overwrite: 'prefix', prefix: 'UNK' }],
      ['?equinox=J2000', { field: '1', write: 'abbreviation', overwrite: 'blank', prefix: '', equinox: 'J2000' }],
      // What is no choice is left out.
      ['?field=6&write=both&overwrite=none', { field: '1', write: 'abbreviation', overwrite: 'blank', prefix: '' }],
      ['?field=0', { field: '1', write: 'abbreviation', overwrite: 'blank', prefix: '' }],
    ];
    for (const [query, expected] of cases) {
      const page = await openPage(query);
      assert.equal((await page.$$('input[type=file]')).length, 1);
      assert.equal((await page.$$('[role=status]')).length, 1);
      assert.equal((await page.$$('xpath/.//button[normalize-space(.)="Convert"]')).length, 1);
      const shown = await page.evaluate(() => ({
        field: document.querySelector('[name=field]').value,
        write: document.querySelector('[name=write]:checked').value,
        overwrite: document.querySelector('[name=overwrite]:checked').value,
        prefix: document.querySelector('[name=prefix]').value,
        equinox: document.querySelector('[name=equinox]').value,
      }));
      assert.deepEqual(shown, { equinox: '', ...expected }, query);
      await close(page);
    }
  });

  test('the options chosen go into the address, to be bookmarked', async () => {
    const page = await openPage();
    await page.select('[name=field]', '4');
    await page.click('[name=write][value=name]');
    await page.click('[name=overwrite][value=prefix]');
    await page.type('[name=prefix]', 'NGC ');
    await page.type('[name=equinox]', 'B1950');
    const search = await page.evaluate(() => window.location.search);
    assert.deepEqual(Object.fromEntries(new URLSearchParams(search)),
      { field: '4', write: 'name', overwrite: 'prefix', prefix: 'NGC ', equinox: 'B1950' });
    const again = await openPage(search);
    assert.equal(await again.$eval('[name=prefix]', (e) => e.value), 'NGC ');
    assert.equal(await again.$eval('[name=field]', (e) => e.value), '4');
    await close(again);
    await close(page);
  });

  test('the text is used exactly as typed: leading blanks, commas and quotes kept', async () => {
    const lines = [catalogLine(' U,"1', '', '6.6917', '-16.5461'), catalogLine(' U,"2', '', '18.5961', '38.7311'),
      catalogLine('U,"3', '', '5.2408', '45.9500')];
    const file = write('QUOTED.VNX', lines.map((l) => `${l}\r\n`).join(''));
    const page = await openPage('?field=1&write=abbreviation&overwrite=prefix&prefix=%20U%2C');
    await choose(page, file);
    assert.equal(await convert(page), complete);
    const output = (await offered(page)).toString('latin1').split('\r\n');
    assert.deepEqual(output.map((l) => l.slice(0, 12)), ['CMa         ', 'Lyr         ', 'U,"3        ', '']);
    await close(page);
  });
});

describe('for people', () => {
  test('a catalog dropped on the page is taken as if chosen', async () => {
    const page = await openPage(sampleQuery);
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const dropped = new DataTransfer();
      dropped.items.add(new File([bytes], 'SAMPLE.VNX'));
      const zone = document.getElementById('drop');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        zone.dispatchEvent(new DragEvent(type, { dataTransfer: dropped, bubbles: true, cancelable: true }));
      }
    }, sample.toString('base64'));
    await page.waitForSelector('form[data-catalog="ready"]');
    assert.equal(await page.$eval('input[type=file]', (e) => e.files.length && e.files[0].name), 'SAMPLE.VNX');
    assert.equal(await convert(page), complete);
    assert.deepEqual(await offered(page), sampleExpected);
    await close(page);
  });

  test('every control is labelled', async () => {
    const page = await openPage();
    const unnamed = await page.evaluate(() => Array.from(document.querySelectorAll('input, select, button, progress'))
      .filter((e) => !(e.labels && e.labels.length > 0) && !e.getAttribute('aria-label') && !e.textContent.trim())
      .map((e) => e.outerHTML));
    assert.deepEqual(unnamed, []);
    await close(page);
  });

  test('the keyboard alone sets the options and converts', async () => {
    const page = await openPage();
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    await page.focus('[name=field]');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');  // field 3
    await page.focus('[name=overwrite][value=blank]');
    await page.keyboard.press('ArrowDown');  // blank fields and fields beginning with the text
    await page.keyboard.press('Tab');
    await page.keyboard.type('UNK');
    // Tab on to the button, and Enter.
    for (let i = 0; i < 10 && !(await page.evaluate(() => document.activeElement.id === 'convert')); i++) {
      await page.keyboard.press('Tab');
    }
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Convert');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !['', 'Working......'].includes(document.querySelector('[role=status]').textContent));
    assert.equal(await status(page), complete);
    assert.deepEqual(await offered(page), sampleExpected);
    await close(page);
  });
});

describe('the messages the page can show', () => {
  test("the program's own failure messages, and no NEW.VNX with them", async () => {
    const long = Buffer.from(`${'x'.repeat(40500)}\r\n`);
    const cases = [
      ['a catalog that cannot be read any more', 'GONE.VNX', Buffer.from('AB\r\n'),
        'skymarks: GONE.VNX: cannot be read: no permission, or not an ordinary file', 'remove'],
      ['a line longer than 32,750 characters', 'LONG.VNX', long, 'skymarks: LONG.VNX: line 1: longer than 32,750 characters'],
      ['a position too large for 32 bits', 'BIG.VNX', Buffer.from(`${catalogLine('', '', '1E39', '0')}\r\n`),
        'skymarks: BIG.VNX: line 1: a position too large for a 32-bit number'],
    ];
    for (const [what, name, bytes, expected, step] of cases) {
      const page = await openPage('?field=1&write=name&overwrite=all');
      const file = write(name, bytes);
      await choose(page, file);
      if (step === 'remove') fs.rmSync(file);
      if (step === 'keep') await page.click('[name=lineEnds][value=keep]');
      assert.equal(await convert(page), expected, what);
      assert.equal(await offered(page), null, what);
      await close(page);
    }
  });

  test("the page's own messages, before anything is converted", async () => {
    const sampleFile = path.join(source, 'examples', 'SAMPLE.VNX');
    const lfOnly = write('UNIX.VNX', `${catalogLine('Sirius', '', '6.6917', '-16.5461')}\n`);
    const cases = [
      ['no catalog', '', null, 'Choose a catalog first.'],
      ['LF alone, nothing chosen for it', '', lfOnly,
        'The lines of UNIX.VNX end in LF alone: choose what to do with them, then Convert.'],
      ['the abbreviation at the end with full names', '?write=name&overwrite=suffix&prefix=M', sampleFile,
        'Only an abbreviation can go at the end of a field: choose the 3-letter abbreviation.'],
      ['a text beyond one byte a character', '?overwrite=prefix&prefix=%E2%82%AC', sampleFile,
        'The text can hold only characters of one byte (Latin-1), as the catalog does.'],
      ['an equinox --equinox would not take', '?equinox=J20', sampleFile,
        'equinox takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000, not "J20"'],
    ];
    for (const [what, query, file, expected] of cases) {
      const page = await openPage(query);
      if (file) await choose(page, file);
      const [button] = await page.$$('xpath/.//button[normalize-space(.)="Convert"]');
      await button.click();
      await page.waitForFunction(() => !['', 'Working......'].includes(document.querySelector('[role=status]').textContent));
      assert.equal(await status(page), expected, what);
      assert.equal(await offered(page), null, what);
      await close(page);
    }
  });
});

describe('lines that end in LF alone', () => {
  const lines = Array.from({ length: 300 }, (_, i) =>
    catalogLine(`OBJ ${i}`, '', ((i * 0.08) % 24).toFixed(4), (((i * 7) % 170) - 85).toFixed(4)));

  test('are warned of, and turned into CR LF as unix2dos would when asked', async () => {
    const file = write('UNIX.VNX', lines.map((l) => `${l}\n`).join(''));
    const page = await openPage('?field=3&write=name&overwrite=all');
    await choose(page, file);
    assert.equal(await page.$eval('#line-ends', (e) => e.hidden), false);
    await page.click('[name=lineEnds][value=unix2dos]');
    assert.equal(await convert(page), complete);
    const output = await offered(page);
    assert.equal(output.toString('latin1').split('\r\n').length, 301);
    if (native) assert.deepEqual(output, nativeOutput(lines.map((l) => `${l}\r\n`).join(''), ['3', 'F', 'Y']));
    await close(page);
  });

  test('kept as they are, are read as lines all the same', async () => {
    const file = write('UNIX.VNX', lines.slice(0, 3).map((l) => `${l}\n`).join(''));
    const page = await openPage('?field=3&write=name&overwrite=all');
    await choose(page, file);
    await page.click('[name=lineEnds][value=keep]');
    assert.equal(await convert(page), complete);
    const output = await offered(page);
    assert.equal(output.toString('latin1').split('\r\n').length, 4);
    if (native) assert.deepEqual(output, nativeOutput(lines.slice(0, 3).map((l) => `${l}\r\n`).join(''), ['3', 'F', 'Y']));
    await close(page);
  });

  test('CR LF catalogs get no warning', async () => {
    const page = await openPage();
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    assert.equal(await page.$eval('#line-ends', (e) => e.hidden), true);
    await close(page);
  });
});

describe('a large catalog', () => {
  test('is converted as the native program converts it', { skip: native ? false : 'SKYMARKS_NATIVE names no native program' }, async () => {
    // 200,000 lines in many parts of NEW.VNX: fields blank, beginning with
    // the text or not, lines past 100 characters and short ones, and a
    // Ctrl-Z before the end.
    let seed = 12345;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const parts = [];
    for (let i = 0; i < 200000; i++) {
      const field1 = [' U', 'UNK', '', ' U x', 'M 31'][i % 5];
      const ra = (random() * 24).toFixed(5);
      const dec = (random() * 180 - 90).toFixed(5);
      const tail = i % 7 === 0 ? ` V ${'x'.repeat(40)}` : ' V 5.0';
      parts.push(i % 1000 === 999 ? 'short' : catalogLine(field1, 'keep', ra, dec, tail));
    }
    const bytes = Buffer.from(`${parts.join('\r\n')}\r\n\x1atrailing`, 'latin1');
    const file = write('LARGE.VNX', bytes);
    const expected = nativeOutput(bytes, ['1', '3', 'N', 'Y', '" U"']);
    const page = await openPage('?field=1&write=abbreviation&overwrite=prefix&prefix=%20U');
    await choose(page, file);
    assert.equal(await convert(page), complete);
    assert.deepEqual(await offeredDigest(page),
      { length: expected.length, sha256: crypto.createHash('sha256').update(expected).digest('hex') });
    await close(page);
  });
});
