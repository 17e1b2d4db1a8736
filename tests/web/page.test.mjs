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
  await page.waitForSelector(`form[data-catalog="ready"][data-catalog-name="${path.basename(file)}"]`);
}

// A catalog of `count` copies of `line` (with its CR LF) made in the page,
// a file as large as needed without one on the disk, put into the file input.
async function chooseMade(page, name, line, count) {
  await page.evaluate((name, line, count) => {
    const perPart = 10000;
    const part = new TextEncoder().encode(line.repeat(perPart));
    const parts = new Array(Math.ceil(count / perPart)).fill(part);
    const chosen = new DataTransfer();
    chosen.items.add(new File(parts, name));
    const input = document.querySelector('input[type=file]');
    input.files = chosen.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }, name, line, count);
  await page.waitForSelector(`form[data-catalog="ready"][data-catalog-name="${name}"]`);
}

async function advice(page) {
  return page.$eval('#advice', (e) => e.textContent);
}

// Clicks Convert and waits until the run has begun to read the catalog.
async function startConverting(page) {
  await page.click('#convert');
  await page.waitForFunction(() => document.querySelector('#progress').value > 0, { polling: 10 });
}

// axe-core's violations on the page as it is now, each as its rule and the elements.
const axeSource = fs.readFileSync(path.join(source, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
async function violations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  const found = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  return found;
}

async function status(page) {
  return page.$eval('[role=status]', (e) => e.textContent);
}

// Clicks Convert and waits for what the page says then: the run's message
// (the status leaves "Working......"), or the page's own refusal. The status
// is emptied first, so that what it said before is not taken for it.
async function convert(page) {
  const [button] = await page.$$('xpath/.//button[normalize-space(.)="Convert"]');
  assert.ok(button, 'a button whose text is Convert');
  await page.$eval('[role=status]', (e) => { e.textContent = ''; });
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

// Whether the browser has let go of an object URL; the failed fetch's report
// on the console is the expected one, not a problem of the page.
async function released(page, url) {
  const outcome = await page.evaluate((url) => fetch(url).then(() => 'kept', () => 'released'), url);
  await new Promise((resolve) => setTimeout(resolve, 100));
  for (let i = page.problems.length - 1; i >= 0; i--) if (page.problems[i].includes(url)) page.problems.splice(i, 1);
  return outcome === 'released';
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
    assert.deepEqual(counts.find((c) => c[0] === 'CMa'), ['CMa', 'Canis Major', String(expected.get('CMa'))]);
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
      ['?equinox=b1950.0', { field: '1', write: 'abbreviation', overwrite: 'blank', prefix: '', equinox: 'B1950' }],
      ['?equinox=J2015.5', { field: '1', write: 'abbreviation', overwrite: 'blank', prefix: '', equinox: 'other', other: 'J2015.5' }],
      // What is no choice is left unchosen (and said: see below).
      ['?field=6&write=both&overwrite=none', { field: '', write: '', overwrite: '', prefix: '' }],
      ['?field=0', { field: '', write: 'abbreviation', overwrite: 'blank', prefix: '' }],
    ];
    for (const [query, expected] of cases) {
      const page = await openPage(query);
      assert.equal((await page.$$('input[type=file]')).length, 1);
      assert.equal((await page.$$('[role=status]')).length, 1);
      assert.equal((await page.$$('xpath/.//button[normalize-space(.)="Convert"]')).length, 1);
      const shown = await page.evaluate(() => ({
        field: document.querySelector('[name=field]').value,
        write: document.querySelector('[name=write]:checked')?.value || '',
        overwrite: document.querySelector('[name=overwrite]:checked')?.value || '',
        prefix: document.querySelector('[name=prefix]').value,
        equinox: document.querySelector('[name=equinox]:checked').value,
        other: document.querySelector('[name=equinoxOther]').value,
      }));
      assert.deepEqual(shown, { equinox: 'B1875', other: '', ...expected }, query);
      await close(page);
    }
  });

  test('the options chosen go into the address, to be bookmarked', async () => {
    const page = await openPage();
    await page.select('[name=field]', '4');
    await page.click('[name=write][value=name]');
    await page.click('[name=overwrite][value=prefix]');
    await page.type('[name=prefix]', 'NGC ');
    await page.click('[name=equinox][value=B1950]');
    const search = await page.evaluate(() => window.location.search);
    assert.deepEqual(Object.fromEntries(new URLSearchParams(search)),
      { field: '4', write: 'name', overwrite: 'prefix', prefix: 'NGC ', equinox: 'B1950' });
    await page.click('[name=equinox][value=other]');
    await page.type('[name=equinoxOther]', 'J2015.5');
    assert.equal(new URLSearchParams(await page.evaluate(() => window.location.search)).get('equinox'), 'J2015.5');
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
  test("the program's own failure messages, each with what it means and what to do, and no NEW.VNX with them", async () => {
    const tenth = Buffer.from([...Array.from({ length: 9 }, (_, i) => catalogLine(`S${i}`, '', '6.6', '-16.5')),
      catalogLine('BIG', '', '1E39', '0')].map((l) => `${l}\r\n`).join(''));
    const cases = [
      ['a catalog that cannot be read any more', 'GONE.VNX', Buffer.from('AB\r\n'), 'remove',
        'skymarks: GONE.VNX: cannot be read: no permission, or not an ordinary file',
        /could not read GONE\.VNX any more: it was moved, renamed, removed or changed after you chose it\. Choose it again/],
      ['a catalog changed after it was chosen', 'CHANGED.VNX', Buffer.from(`${catalogLine('A', '', '1', '1')}\r\n`), 'change',
        /^skymarks: CHANGED\.VNX: /, /could not read CHANGED\.VNX any more: .* changed after you chose it/],
      ['a line of 40,000 characters', 'LONG.VNX', Buffer.from('x'.repeat(40000)), '',
        'skymarks: LONG.VNX: line 1: longer than 32,750 characters',
        /^Line 1 of LONG\.VNX is longer than 32,750 characters, which no catalog line is/],
      ['a position too large for 32 bits on line 10', 'BIG.VNX', tenth, '',
        'skymarks: BIG.VNX: line 10: a position too large for a 32-bit number',
        /^Line 10 holds a position too large for the program .*correct its right ascension \(columns 60-68\) or declination \(columns 70-78\)/],
    ];
    for (const [what, name, bytes, step, expected, meaning] of cases) {
      const page = await openPage('?field=1&write=name&overwrite=all');
      const file = write(name, bytes);
      await choose(page, file);
      if (step === 'remove') fs.rmSync(file);
      if (step === 'change') fs.writeFileSync(file, Buffer.concat([bytes, bytes]));
      const said = await convert(page);
      if (expected instanceof RegExp) assert.match(said, expected, what); else assert.equal(said, expected, what);
      assert.match(await advice(page), meaning, what);
      assert.equal(await offered(page), null, what);
      assert.deepEqual(await violations(page), [], what);
      await close(page);
    }
  });

  test("the page's own messages, before anything is converted", async () => {
    const sampleFile = path.join(source, 'examples', 'SAMPLE.VNX');
    const emptyText = 'Type the text that the fields to overwrite begin with. Every field begins with an empty text: ' +
      'to overwrite every field, choose \u201cwhatever the field holds\u201d.';
    const cases = [
      ['no catalog', '', null, 'Choose a catalog first.'],
      ['the abbreviation at the end with full names, from the address', '?write=name&overwrite=suffix&prefix=M', sampleFile,
        'Choose what may be overwritten.'],
      ['a text beyond one byte a character', '?overwrite=prefix&prefix=%E2%82%AC', sampleFile,
        'The text can hold only characters of one byte (Latin-1), as the catalog does.'],
      ['an empty text with fields beginning with it', '?overwrite=prefix&prefix=', sampleFile, emptyText],
      ['fields beginning with the text, and no text', '?overwrite=prefix', sampleFile, emptyText],
      ['the abbreviation at the end of fields beginning with an empty text', '?overwrite=suffix', sampleFile,
        'Type the text that the fields to end with the abbreviation begin with: an empty text would put it at the end ' +
        'of every field that is not blank.'],
      ['another equinox, none typed', '', sampleFile, 'Type the other equinox, or choose one of the three named.'],
      ['an equinox the options do not take', '?equinox=J20', sampleFile,
        'equinox takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000, not "J20"'],
    ];
    for (const [what, query, file, expected] of cases) {
      const page = await openPage(query);
      if (file) await choose(page, file);
      if (what.startsWith('another equinox')) await page.click('[name=equinox][value=other]');
      assert.equal(await convert(page), expected, what);
      assert.equal(await offered(page), null, what);
      assert.deepEqual(await violations(page), [], what);
      await close(page);
    }
  });

  test('address values the page cannot take are said one by one, and none is put in their place', async () => {
    const said = (name, value, why) => `The address gives ${name}=${value}, which the page cannot take: ${why}.`;
    const field = 'the name field is 1, 2, 3, 4 or 5';
    const cases = [
      ['?field=9', [said('field', '9', field)], { field: '' }],
      ['?field=0', [said('field', '0', field)], { field: '' }],
      ['?field=3.0', [said('field', '3.0', field)], { field: '' }],
      ['?write=x', [said('write', 'x', 'what to write is abbreviation or name')], { write: '' }],
      ['?overwrite=', [said('overwrite', '', 'what may be overwritten is all, blank, prefix or suffix')], { overwrite: '' }],
      ['?equinox=J20', [said('equinox', 'J20', 'an equinox is J2000, B1950, B1875, a Julian or Besselian year such as ' +
        'J2015.5 or B1900.0, or a year from 1000 to 3000')], { equinox: 'other' }],
      ['?field=9&write=x&overwrite=', [said('field', '9', field), said('write', 'x', 'what to write is abbreviation or name'),
        said('overwrite', '', 'what may be overwritten is all, blank, prefix or suffix')], { field: '', write: '', overwrite: '' }],
    ];
    for (const [query, sentences, shown] of cases) {
      const page = await openPage(query);
      await page.waitForFunction((n) => document.querySelector('[role=status]').textContent.split('The address gives').length > n,
        {}, sentences.length);
      assert.equal(await status(page), sentences.join(' '), query);
      const controls = await page.evaluate(() => ({
        field: document.querySelector('[name=field]').value,
        write: document.querySelector('[name=write]:checked')?.value || '',
        overwrite: document.querySelector('[name=overwrite]:checked')?.value || '',
        equinox: document.querySelector('[name=equinox]:checked')?.value || '',
      }));
      for (const [name, value] of Object.entries(shown)) assert.equal(controls[name], value, `${query}: ${name}`);
      // The address keeps none of the values refused but the one shown as typed.
      const kept = new URLSearchParams(await page.evaluate(() => window.location.search));
      for (const name of Object.keys(shown)) assert.equal(kept.has(name), name === 'equinox', `${query}: ${name} in the address`);
      await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
      await convert(page);
      assert.equal(await offered(page), null, query);
      await close(page);
    }
  });
});

describe('what is offered is always the conversion of what the page shows', () => {
  const manyLines = (count) => ['MANY.VNX', `${catalogLine('OBJ', '', '6.65939', '-16.58819')}\r\n`, count];

  test('a run locks the catalog and the options, and Cancel ends it with nothing offered', async () => {
    const page = await openPage('?field=1&write=name&overwrite=all');
    await chooseMade(page, ...manyLines(5000000));
    await startConverting(page);
    const during = await page.evaluate(() => ({
      file: document.querySelector('input[type=file]').matches(':disabled'),
      options: Array.from(document.querySelectorAll('#options input, #options select'))
        .filter((e) => !e.matches(':disabled')).map((e) => e.name),
      convert: document.querySelector('#convert').disabled,
      cancel: !document.querySelector('#cancel').hidden && !document.querySelector('#cancel').disabled,
    }));
    assert.deepEqual(during, { file: true, options: [], convert: true, cancel: true });
    await page.click('#cancel');
    assert.equal(await status(page), 'Cancelled: nothing was converted.');
    assert.equal(await offered(page), null);
    assert.equal(await page.$eval('input[type=file]', (e) => e.disabled), false);
    // The page converts again after a cancel, with a core started afresh.
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    await page.click('[name=overwrite][value=prefix]');
    await page.type('[name=prefix]', 'UNK');
    await page.select('[name=field]', '3');
    await page.click('[name=write][value=abbreviation]');
    assert.equal(await convert(page), complete);
    assert.deepEqual(await offered(page), sampleExpected);
    await close(page);
  });

  test('a catalog chosen during a run cancels it: the one shown is the one converted', async () => {
    const page = await openPage(sampleQuery);
    await chooseMade(page, ...manyLines(5000000));
    await startConverting(page);
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    assert.match(await status(page), /^Another catalog was chosen during the conversion, so it was cancelled/);
    assert.equal(await offered(page), null);
    assert.equal(await convert(page), complete);
    assert.deepEqual(await offered(page), sampleExpected);
    await close(page);
  });

  test('any change of the catalog or of an option withdraws the result until Convert is pressed again', async () => {
    const changes = [
      ['the field', (page) => page.select('[name=field]', '5')],
      ['what is written', (page) => page.click('[name=write][value=name]')],
      ['what may be overwritten', (page) => page.click('[name=overwrite][value=all]')],
      ['the text', (page) => page.type('[name=prefix]', 'X')],
      ['the equinox', (page) => page.click('[name=equinox][value=J2000]')],
      ['another catalog', (page) => choose(page, write('OTHER.VNX', `${catalogLine('A', '', '1', '1')}\r\n`))],
    ];
    for (const [what, change] of changes) {
      const page = await openPage(sampleQuery);
      await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
      assert.equal(await convert(page), complete, what);
      const link = await page.$eval('a[download="NEW.VNX"]', (e) => e.href);
      await change(page);
      const shown = await page.evaluate(() => ['preview', 'counts', 'summary', 'sky']
        .filter((id) => !document.getElementById(id).hidden));
      assert.deepEqual(shown, [], what);
      assert.equal(await offered(page), null, what);
      assert.match(await status(page), /changed after the conversion: its NEW.VNX is withdrawn|Another catalog was chosen: the NEW.VNX of the last one is withdrawn/, what);
      // The withdrawn result's memory goes with it.
      assert.ok(await released(page, link), what);
      await close(page);
    }
  });

  test('a file that is not a catalog is warned of, and converted only when asked for a second time', async () => {
    const line = `${catalogLine('Sirius', '', '6.65939', '-16.58819')}\r\n`;
    const nulAt = Buffer.from(line.repeat(40));
    nulAt[3000] = 0;
    const cases = [
      ['PICTURE.PNG', Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'), 'it begins as a PNG picture does'],
      ['PACKED.ZIP', Buffer.concat([Buffer.from('PK\x03\x04', 'latin1'), Buffer.from(line)]), 'it begins as a ZIP archive does'],
      ['PAPER.PDF', Buffer.from('%PDF-1.7\n%\xe2\xe3\n', 'latin1'), 'it begins as a PDF document does'],
      ['NUL.VNX', nulAt, 'it holds NUL bytes (the first at byte 3,001), which no text does'],
      ['WIDE.VNX', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(line, 'utf16le')]), 'it is text in UTF-16, two bytes a character'],
      ['WIDE2.VNX', Buffer.from(line, 'utf16le'), 'it is text in UTF-16, two bytes a character'],
    ];
    for (const [name, bytes, looks] of cases) {
      const page = await openPage('?field=1&write=name&overwrite=all');
      await choose(page, write(name, bytes));
      assert.equal(await page.$eval('#not-catalog', (e) => e.hidden), false, name);
      assert.ok((await page.$eval('#not-catalog', (e) => e.textContent)).includes(`${name} does not look like a catalog: ${looks}.`), name);
      assert.deepEqual(await violations(page), [], name);
      assert.equal(await convert(page), `${name} does not look like a catalog: ${looks}. To convert it all the same, tick ` +
        '\u201cConvert it all the same\u201d, then Convert.', name);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'convert-anyway', name);
      assert.equal(await offered(page), null, name);
      await page.click('#convert-anyway');
      assert.notEqual(await convert(page), '', name);
      assert.notEqual(await status(page), 'Working......', name);
      await close(page);
    }
    // A catalog gets no warning.
    const page = await openPage();
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    assert.equal(await page.$eval('#not-catalog', (e) => e.hidden), true);
    await close(page);
  });

  test('where the browser can save to a file, NEW.VNX is written straight into the one picked', async () => {
    // The picker is the browser's own window; here it hands over a file of
    // the origin's private file system, as a real pick hands over one on the disk.
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.showSaveFilePicker = async (options) => {
        window.pickedAs = options && options.suggestedName;
        const folder = await navigator.storage.getDirectory();
        return folder.getFileHandle('picked.vnx', { create: true });
      };
    });
    await page.goto(serverUrl + sampleQuery);
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    assert.equal(await page.$eval('#destination', (e) => e.hidden), false);
    await page.click('[name=destination][value=file]');
    assert.equal(await convert(page), complete);
    assert.equal(await advice(page), 'NEW.VNX is written to the file you picked, picked.vnx.');
    assert.equal(await page.evaluate(() => window.pickedAs), 'NEW.VNX');
    assert.equal(await offered(page), null);
    const saved = await page.evaluate(async () => {
      const file = await (await (await navigator.storage.getDirectory()).getFileHandle('picked.vnx')).getFile();
      return btoa(String.fromCharCode(...new Uint8Array(await file.arrayBuffer())));
    });
    assert.deepEqual(Buffer.from(saved, 'base64'), sampleExpected);
    // Its lines are read back from there for the chart.
    assert.equal(await page.$eval('#sky', (e) => e.hidden), false);
    await page.close();
  });
});

describe('what happened, said in words', () => {
  const sampleLines = sample.toString('latin1').split('\r\n').filter(Boolean);

  test('the summary: lines read and written, fields written and kept, lines without a constellation and why', async () => {
    const lines = [catalogLine('Sirius', '', '6.65939', '-16.58819'), catalogLine('Kept', 'x', '6.65939', '-16.58819'),
      catalogLine('Beyond', '', '6.5', '95'), catalogLine('Pole', '', '0', '90'), catalogLine('Nothing', '', '', '')];
    const page = await openPage('?field=3&write=abbreviation&overwrite=blank');
    await choose(page, write('MIXED.VNX', lines.map((l) => `${l}\r\n`).join('')));
    assert.equal(await convert(page), complete);
    const summary = await page.$$eval('#summary-lines li', (items) => items.map((i) => i.textContent));
    assert.deepEqual(summary, [
      '5 lines read, 5 lines written to NEW.VNX.',
      'Field 3 written in 4 lines, kept as it was in 1 line.',
      '2 lines got no constellation (blanks written): the position is off the sphere (a right ascension outside 0 to ' +
        '24 hours or a declination outside -90 to +90 degrees).',
      '1 line had no readable position (no digit in column 60-68 or 70-78), which the program reads as 0: it was given ' +
        'the constellation at 0h, 0\u00b0.',
    ]);
    // Lines without a constellation have a row of their own, not among the constellations.
    const foot = await page.$$eval('#counts-foot tr', (rows) => rows.map((r) => Array.from(r.cells, (c) => c.textContent)));
    assert.deepEqual(foot, [['\u2014', 'No constellation: the position is off the sphere', '2'],
      ['All', 'Fields written with a constellation', '2']]);
    const rows = await page.$$eval('#counts-rows tr', (r) => r.map((row) => Array.from(row.cells, (c) => c.textContent)));
    assert.deepEqual(rows, [['CMa', 'Canis Major', '1'], ['Psc', 'Pisces', '1']]);
    await close(page);
  });

  test('a Ctrl-Z that ends the catalog early: its line, the lines after it, a preview that stops there', async () => {
    const bytes = Buffer.from(`${sampleLines.slice(0, 5).join('\r\n')}\r\n\x1a${sampleLines.slice(5).join('\r\n')}\r\n`, 'latin1');
    const page = await openPage(sampleQuery);
    await choose(page, write('MARKED.VNX', bytes));
    assert.equal(await convert(page), complete);
    const summary = await page.$$eval('#summary-lines li', (items) => items.map((i) => i.textContent));
    assert.equal(summary[0], '5 lines read, 5 lines written to NEW.VNX.');
    assert.ok(summary.includes(`The catalog ends at a Ctrl-Z in line 6; ${sampleLines.length - 5} lines after it were not read.`), summary.join('\n'));
    assert.deepEqual(await page.$eval('#before', (e) => e.textContent.split('\n')), sampleLines.slice(0, 5));
    assert.match(await page.$eval('#preview-note', (e) => e.textContent), /the catalog ends at a Ctrl-Z/);
    await close(page);
  });

  test('a UTF-8 byte-order mark: kept out of line 1 in the preview, put first in NEW.VNX, said in the summary', async () => {
    const page = await openPage(sampleQuery);
    await choose(page, write('MARK.VNX', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), sample])));
    assert.equal(await convert(page), complete);
    assert.deepEqual(await offered(page), Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), sampleExpected]));
    assert.equal(await page.$eval('#before', (e) => e.textContent.split('\n')[0]), sampleLines[0]);
    assert.equal(await page.$eval('#after', (e) => e.textContent.split('\n')[0]), sampleExpected.toString('latin1').split('\r\n')[0]);
    assert.ok((await page.$eval('#summary-lines', (e) => e.textContent)).includes('The catalog began with a UTF-8 byte-order mark'));
    await close(page);
  });

  test('the preview draws an LF inside a line as a symbol, and marks the field written for screen readers too', async () => {
    const lines = [`${catalogLine('Sirius', '', '6.65939', '-16.58819')} a\nb`, catalogLine('Vega', '', '18.54571', '38.67828')];
    const page = await openPage('?field=1&write=abbreviation&overwrite=all');
    await choose(page, write('INNER.VNX', lines.map((l) => `${l}\r\n`).join('')));
    assert.equal(await convert(page), complete);
    const before = await page.$eval('#before', (e) => e.textContent.split('\n'));
    assert.deepEqual(before, [lines[0].replace('\n', '\u240a'), lines[1]]);
    const told = await page.$eval('#after mark', (m) => [getComputedStyle(m, '::before').content, getComputedStyle(m, '::after').content]);
    assert.deepEqual(told, ['" [field written: "', '" end of field] "']);
    await close(page);
  });

  test('the counts table gives full names as words and sorts by name and by count', async () => {
    const page = await openPage(sampleQuery);
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    await convert(page);
    const rows = () => page.$$eval('#counts-rows tr', (r) => r.map((row) => Array.from(row.cells, (c) => c.textContent)));
    const byName = await rows();
    for (const name of ['Ursa Minor', 'Piscis Austrinus', 'Canes Venatici', 'Bo\u00f6tes']) {
      assert.ok(byName.some((r) => r[1] === name), name);
    }
    const names = byName.map((r) => r[1]);
    assert.deepEqual(names, [...names].sort((a, b) => a.localeCompare(b, 'en')));
    const sortState = () => page.$$eval('#counts thead th', (ths) => ths.map((th) => th.getAttribute('aria-sort')));
    assert.deepEqual(await sortState(), ['none', 'ascending', 'none']);
    // By count, the most first; again, the fewest first.
    await page.click('#counts button[data-sort=lines]');
    const down = (await rows()).map((r) => Number(r[2]));
    assert.deepEqual(down, [...down].sort((a, b) => b - a));
    assert.deepEqual(await sortState(), ['none', 'none', 'descending']);
    await page.click('#counts button[data-sort=lines]');
    const up = (await rows()).map((r) => Number(r[2]));
    assert.deepEqual(up, [...up].sort((a, b) => a - b));
    assert.notDeepEqual(up, down);
    await page.click('#counts button[data-sort=name]');
    assert.deepEqual((await rows()).map((r) => r[1]), names);
    await close(page);
  });
});

describe('the sky chart', () => {
  // Where a position stands on the whole-sky chart: right ascension from 24h
  // at the left edge to 0h at the right, declination from +90 at the top.
  function onChart(box, ra, dec) {
    return { x: box.x + box.width * (24 - ra) / 24, y: box.y + box.height * (90 - dec) / 180 };
  }
  async function pixel(page, ra, dec) {
    return page.evaluate((ra, dec) => {
      const canvas = document.getElementById('sky-chart');
      const context = canvas.getContext('2d');
      const x = Math.round(canvas.width * (24 - ra) / 24);
      const y = Math.round(canvas.height * (90 - dec) / 180);
      // The dot's centre and the pixels around it, where a boundary may cross it.
      const data = context.getImageData(x - 1, y - 1, 3, 3).data;
      const pixels = [];
      for (let i = 0; i < data.length; i += 4) pixels.push([data[i], data[i + 1], data[i + 2]]);
      return pixels;
    }, ra, dec);
  }
  const blue = [0x00, 0x72, 0xb2];
  const grey = [0x8c, 0x8c, 0x8c];
  const near = (pixels, expected) => pixels.some((rgb) => rgb.every((v, i) => Math.abs(v - expected[i]) < 40));

  test('draws each object where the run looked it up, coloured by what happened, right ascension to the left', async () => {
    const lines = [catalogLine('Sirius', '', '6.65939', '-16.58819'), catalogLine('Vega', 'kept', '18.54571', '38.67828'),
      catalogLine('East', '', '1', '-40'), catalogLine('West', '', '23', '-40')];
    const page = await openPage('?field=3&write=abbreviation&overwrite=blank');
    await page.setViewport({ width: 1280, height: 900 });
    await choose(page, write('SKY.VNX', lines.map((l) => `${l}\r\n`).join('')));
    assert.equal(await convert(page), complete);
    const chart = await page.$eval('#sky-chart', (e) => ({ role: e.getAttribute('role'), label: e.getAttribute('aria-label'),
      drawn: e.dataset.drawn, hidden: document.getElementById('sky').hidden }));
    assert.equal(chart.role, 'img');
    assert.equal(chart.hidden, false);
    assert.equal(chart.drawn, '4');
    assert.match(chart.label, /^Sky chart of the 88 constellations\u2019 boundaries \(B1875\.0\), right ascension increasing to the left, with 4 objects/);
    assert.ok(near(await pixel(page, 6.65939, -16.58819), blue), 'Sirius, field written');
    assert.ok(near(await pixel(page, 18.54571, 38.67828), grey), 'Vega, field kept');
    assert.ok(near(await pixel(page, 1, -40), blue) && near(await pixel(page, 23, -40), blue), '1h and 23h');
    assert.match(await page.$eval('#sky-note', (e) => e.textContent.replace(/\s+/g, ' ')), /built-in table, drawn in the table's own frame, the equinox B1875\.0/);
    // Pointing at a dot says its line and its constellation; so does a tap.
    const box = await page.$eval('#sky-chart', (e) => { e.scrollIntoView(); const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; });
    const sirius = onChart(box, 6.65939, -16.58819);
    await page.mouse.move(sirius.x + 1, sirius.y);
    await page.waitForFunction(() => document.querySelector('#sky-pick code'));
    assert.equal(await page.$eval('#sky-pick', (e) => e.textContent),
      `Line 1: Canis Major (CMa), field written. ${catalogLine('Sirius', 'CMa', '6.65939', '-16.58819')}`);
    const vega = onChart(box, 18.54571, 38.67828);
    await page.touchscreen.tap(vega.x, vega.y);
    await page.waitForFunction(() => document.querySelector('#sky-pick').textContent.startsWith('Line 2') &&
      document.querySelector('#sky-pick code'));
    assert.match(await page.$eval('#sky-pick', (e) => e.textContent), /^Line 2: field kept; the position lies in Lyra \(Lyr\)\. Vega/);
    // One constellation on its own.
    await page.select('#sky-only', await page.$$eval('#sky-only option', (o) => o.find((x) => x.textContent === 'Canis Major alone').value));
    assert.equal(await page.$eval('#sky-chart', (e) => e.dataset.drawn), '1');
    await page.click('#zoom-whole');
    assert.equal(await page.$eval('#sky-chart', (e) => e.dataset.drawn), '4');
    await page.click('#zoom-in');
    assert.ok(!near(await pixel(page, 1, -40), blue), 'zoomed in on the middle of the chart, 1h is out of view');
    await close(page);
  });

  test('an object of another equinox stands where the run looked it up, precessed to B1875.0', async () => {
    // Polaris, near the pole, moves by more than an hour of right ascension from J2000.0 to B1875.0.
    const position = (bytes) => {
      const line = bytes.toString('latin1').split('\r\n').find((l) => l.startsWith('Polaris     '));
      return [Number(line.slice(59, 68)), Number(line.slice(69, 78))];
    };
    const j2000 = path.join(source, 'examples', 'SAMPLE-J2000.VNX');
    const page = await openPage(`${sampleQuery}&equinox=J2000`);
    await page.setViewport({ width: 1280, height: 900 });
    await choose(page, j2000);
    assert.equal(await convert(page), complete);
    assert.ok(near(await pixel(page, ...position(sample)), blue), 'at its B1875.0 position');
    assert.ok(!near(await pixel(page, ...position(fs.readFileSync(j2000))), blue), 'not at its J2000.0 position');
    await close(page);
  });

  test('an object stands where the run looked it up, though field 5 written runs into its right ascension', async () => {
    // Field 5 ends in column 60, where the right ascension begins: the name
    // "Camelopardal" fills it to there.
    const page = await openPage('?field=5&write=name&overwrite=all');
    await choose(page, write('FIELD5.VNX', `${catalogLine('Deep', '', '6.00000', '70.00000')}\r\n`));
    assert.equal(await convert(page), complete);
    assert.equal((await offered(page)).toString('latin1').slice(48, 60), 'Camelopardal');
    assert.ok(near(await pixel(page, 6, 70), blue), 'at 6h +70');
    await close(page);
  });

  test('past 2,097,152 lines, an even sample of them is drawn, and the chart says so', async () => {
    const page = await openPage('?field=1&write=abbreviation&overwrite=all');
    await chooseMade(page, 'HUGE.VNX', `${catalogLine('OBJ', '', '6.65939', '-16.58819')}\r\n`, 2200000);
    assert.equal(await convert(page), complete);
    assert.equal(await page.$eval('#sky-chart', (e) => e.dataset.drawn), '2097152');
    assert.match(await page.$eval('#sky-chart', (e) => e.getAttribute('aria-label')),
      /with 2,097,152 objects of the catalog as dots \(taken evenly from its 2,200,000 lines\)/);
    assert.match(await page.$eval('#sky-pick', (e) => e.textContent), /The chart shows 2,097,152 of the 2,200,000 lines\./);
    await close(page);
  });

  test('many objects are drawn as density', async () => {
    const page = await openPage('?field=1&write=name&overwrite=all');
    await chooseMade(page, 'DENSE.VNX', `${catalogLine('OBJ', '', '6.65939', '-16.58819')}\r\n`, 200000);
    assert.equal(await convert(page), complete);
    assert.equal(await page.$eval('#sky-chart', (e) => e.dataset.drawn), '200000');
    assert.match(await page.$eval('#sky-chart', (e) => e.getAttribute('aria-label')), /with 200,000 objects/);
    assert.ok(near(await pixel(page, 6.65939, -16.58819), blue));
    const box = await page.$eval('#sky-chart', (e) => { e.scrollIntoView(); const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; });
    const at = onChart(box, 6.65939, -16.58819);
    await page.mouse.move(at.x, at.y);
    await page.waitForFunction(() => document.querySelector('#sky-pick code'));
    assert.match(await page.$eval('#sky-pick', (e) => e.textContent), /^Line [\d,]+: Canis Major \(CMa\), field written\. CanisMajor {3} +6\.65939 -16\.58819$/);
    await close(page);
  });
});

describe('habits of a good page', () => {
  test('without JavaScript it says that it needs it, and converts nothing', async () => {
    const page = await browser.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(pathToFileURL(pagePath).href + sampleQuery);
    assert.match(await page.evaluate(() => document.body.innerText), /This page needs JavaScript/);
    assert.equal(await page.$eval('#convert', (e) => e.disabled), true);
    assert.equal(await page.$eval('input[type=file]', (e) => e.matches(':disabled')), true);
    await page.close();
  });

  test('without WebAssembly it says so at once, with no page errors', async () => {
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    const jitless = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args: [...args, '--js-flags=--jitless'] });
    try {
      const page = await jitless.newPage();
      const problems = [];
      page.on('pageerror', (error) => problems.push(error.message));
      await page.goto(pathToFileURL(pagePath).href);
      assert.equal(await status(page), 'This browser runs no WebAssembly, which the conversion needs: nothing can be converted here.');
      assert.match(await advice(page), /a browser with WebAssembly turned on/);
      assert.equal(await page.$eval('#convert', (e) => e.disabled), true);
      assert.deepEqual(await violations(page), []);
      assert.deepEqual(problems, []);
    } finally {
      await jitless.close();
    }
  });

  test('after a run, the focus is on its outcome, which a phone scrolls into view', async () => {
    for (const width of [1280, 390]) {
      const page = await openPage(sampleQuery);
      await page.setViewport({ width, height: 844 });
      await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
      await page.click('#convert');
      await page.waitForFunction(() => document.activeElement.id === 'outcome');
      assert.equal(await status(page), complete);
      const top = await page.$eval('#outcome', (e) => e.getBoundingClientRect().top);
      assert.ok(top > -1 && top < 844, `${width}: the outcome at ${top}`);
      await close(page);
    }
  });

  test('the equinox is a choice seen before converting, B1875.0 unless said otherwise, with why it matters', async () => {
    const page = await openPage();
    const offeredChoices = await page.$$eval('[name=equinox]', (inputs) => inputs.map((i) => [i.value, i.checked, i.labels[0].textContent.replace(/\s+/g, ' ').trim()]));
    assert.deepEqual(offeredChoices, [
      ['J2000', false, 'J2000.0 (most catalogs made since 1984)'], ['B1950', false, 'B1950.0'],
      ['B1875', true, "B1875.0 (the boundaries' own: no precession)"], ['other', false, 'another:']]);
    assert.match(await page.$eval('#equinox-why', (e) => e.textContent.replace(/\s+/g, ' ')), /8\.6 % of J2000\.0 positions land in a neighbouring constellation/);
    assert.equal(await page.$eval('[name=equinoxOther]', (e) => e.disabled), true);
    await close(page);
  });

  test('the labels: whatever the field holds, the suffix off with full names, a disabled box says why, the layout shown', async () => {
    const page = await openPage();
    const label = (value) => page.$eval(`[name=overwrite][value=${value}]`, (e) => e.labels[0].textContent.replace(/\s+/g, ' ').trim());
    assert.equal(await label('all'), 'whatever the field holds');
    assert.equal(await page.$eval('[name=prefix]', (e) => e.disabled), true);
    assert.match(await page.$eval('#prefix-why', (e) => e.textContent), /^Not used now: only the two choices that name the text use it\./);
    await page.click('[name=write][value=name]');
    assert.equal(await page.$eval('[name=overwrite][value=suffix]', (e) => e.disabled), true);
    assert.match(await label('suffix'), /\(not with full names: a full name fills the whole field\)$/);
    assert.match(await page.$eval('.layout', (e) => e.textContent), /Sirius +alp CMa +Star +6\.65939 -16\.58819/);
    await close(page);
  });

  test('at 390 pixels wide, no phrase breaks and each radio button stays beside its label', async () => {
    const page = await openPage();
    await page.setViewport({ width: 390, height: 844 });
    const layout = await page.evaluate(() => ({
      drop: document.querySelector('#drop .hint').getClientRects().length,
      apart: Array.from(document.querySelectorAll('input[type=radio], input[type=checkbox]')).filter((input) => {
        const label = input.labels[0];
        if (!label || label.closest('[hidden]')) return false;
        const text = label.querySelector('span') || label;
        const first = text.getClientRects()[0];
        const button = input.getBoundingClientRect();
        return !(first && Math.abs((first.top + first.bottom) / 2 - (button.top + button.bottom) / 2) < first.height);
      }).map((input) => `${input.name}=${input.value}`),
      wide: document.documentElement.scrollWidth,
    }));
    assert.deepEqual(layout, { drop: 1, apart: [], wide: 390 });
    await close(page);
  });

  test('axe finds nothing on the empty page, after a run, and with each message shown', async () => {
    const page = await openPage();
    assert.deepEqual(await violations(page), [], 'the empty page');
    await close(page);
    const withProblems = await openPage('?field=9&write=x');
    assert.deepEqual(await violations(withProblems), [], 'address values refused');
    await close(withProblems);
    const run = await openPage(sampleQuery);
    await choose(run, path.join(source, 'examples', 'SAMPLE.VNX'));
    await convert(run);
    assert.deepEqual(await violations(run), [], 'after a run');
    await run.select('[name=field]', '4');
    assert.deepEqual(await violations(run), [], 'a result withdrawn');
    await close(run);
    const warned = await openPage();
    await choose(warned, write('PICTURE.PNG', Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex')));
    assert.deepEqual(await violations(warned), [], 'a file that may not be a catalog');
    await close(warned);
  });
});

describe('lines that end in LF alone', () => {
  const lines = Array.from({ length: 300 }, (_, i) =>
    catalogLine(`OBJ ${i}`, '', ((i * 0.08) % 24).toFixed(4), (((i * 7) % 170) - 85).toFixed(4)));

  test('are read as lines with no question asked, as the native program reads them, and the summary says so', async () => {
    const bytes = lines.map((l) => `${l}\n`).join('');
    const file = write('UNIX.VNX', bytes);
    const page = await openPage('?field=3&write=name&overwrite=all');
    await choose(page, file);
    assert.equal(await page.$$eval('[name=lineEnds]', (e) => e.length), 0);
    assert.equal(await convert(page), complete);
    const output = await offered(page);
    assert.equal(output.toString('latin1').split('\r\n').length, 301);
    if (native) assert.deepEqual(output, nativeOutput(bytes, ['3', 'F', 'Y']));
    assert.deepEqual(await page.$eval('#before', (e) => e.textContent.split('\n')), lines.slice(0, 8));
    const summary = await page.$$eval('#summary-lines li', (items) => items.map((i) => i.textContent));
    assert.ok(summary.includes('The catalog\u2019s lines ended in LF alone (a Unix editor saved it): they were read as ' +
      'lines, and NEW.VNX ends each in CR LF.'), summary.join('\n'));
    assert.deepEqual(await violations(page), []);
    await close(page);
  });

  test('CR LF catalogs are not said to end in LF', async () => {
    const page = await openPage(sampleQuery);
    await choose(page, path.join(source, 'examples', 'SAMPLE.VNX'));
    await convert(page);
    assert.doesNotMatch(await page.$eval('#summary-lines', (e) => e.textContent), /LF alone/);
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
