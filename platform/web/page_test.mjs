// The page in headless Chromium, driven as a person would: the DOS prompt, a font made and
// edited in OXFONTS with keys only real key events carry, a screen captured with OXCATCH's hot
// key, files downloaded from the panel and still there after a reload; the canvas against a
// picture made here from video memory and the font; and the page's numbers (download size,
// time to the prompt, key to canvas, CPU at the prompt).
//   node page_test.mjs SITE_FOLDER PLAYWRIGHT_NODE_MODULES OUT_FOLDER
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { deflateSync, gzipSync, inflateSync } from 'node:zlib';
import { serve } from './serve.mjs';

const [site, modules, out] = process.argv.slice(2);
const { chromium } = createRequire(join(resolve(modules), 'x.js'))('playwright-core');
mkdirSync(out, { recursive: true });

const kPrompt = 'C:\\>';
const kMaxDownloadBytes = 2 * 1024 * 1024;
const kFrameMs = 1000 / 60;
const kLatencyKeys = 50;
const kIdleSeconds = 2;
// Script time a second at the prompt: none runs, but the metric moves in steps.
const kIdleScriptMsAllowed = 0.05;
// The symbol editor's grid starts at this screen column and row.
const kGridLeft = 25, kGridTop = 6;
const kSolidSpaceShown = 0xf7;

const results = [];
async function step(name, body) {
  const t0 = Date.now();
  try {
    await body();
    results.push(`ok   ${name} (${Date.now() - t0} ms)`);
  } catch (e) {
    results.push(`FAIL ${name}: ${e.message}`);
    throw e;
  }
}

// --- PNG, enough for the golden picture: 8-bit RGBA, one IDAT, filter 0 ----------------------
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const b = Buffer.alloc(12 + data.length);
  b.writeUInt32BE(data.length, 0);
  b.write(type, 4, 'latin1');
  data.copy(b, 8);
  b.writeUInt32BE(crc32(b.subarray(4, 8 + data.length)), 8 + data.length);
  return b;
}
function encodePng(width, height, rgba) {
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  const head = Buffer.alloc(13);
  head.writeUInt32BE(width, 0);
  head.writeUInt32BE(height, 4);
  head[8] = 8; head[9] = 6;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', head),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}
function decodePng(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20);
  const idat = png.subarray(41, 41 + png.readUInt32BE(33));
  const raw = inflateSync(idat);
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) raw.copy(rgba, y * width * 4, y * (width * 4 + 1) + 1, (y + 1) * (width * 4 + 1));
  return { width, height, rgba };
}

// The screen as the PC's adapter draws it: each cell's glyph row by row in its two colours.
function drawScreen({ columns, rows, cells }, glyphs, palette) {
  const width = columns * 8, height = rows * 16;
  const rgba = Buffer.alloc(width * height * 4);
  cells.forEach((cell, i) => {
    const ch = cell & 0xff, fg = palette[(cell >> 8) & 0x0f], bg = palette[(cell >> 12) & 0x07];
    const x0 = (i % columns) * 8, y0 = Math.floor(i / columns) * 16;
    for (let y = 0; y < 16; ++y) {
      for (let x = 0; x < 8; ++x) {
        const c = glyphs[ch * 16 + y] & (0x80 >> x) ? fg : bg;
        rgba.set([...c, 255], ((y0 + y) * width + x0 + x) * 4);
      }
    }
  });
  return { width, height, rgba };
}

// --- The run -----------------------------------------------------------------------------
const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const profile = mkdtempSync(join(tmpdir(), 'oxdos-page-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  acceptDownloads: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = context.pages()[0] || await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(e.message));
const consoleLines = [];
page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
const kb = page.keyboard;

const screen = () => page.evaluate(() => window.ox.screenText());
async function waitForText(text, timeout = 15000) {
  await page.waitForFunction((t) => window.ox && window.ox.screenText().includes(t), text,
    { timeout, polling: 'raf' }).catch(async () => {
    throw new Error(`"${text}" never showed; the screen:\n${await screen().catch(() => '')}`);
  });
}
async function chord(mods, key) {
  for (const m of mods) await kb.down(m);
  await kb.press(key);
  for (const m of [...mods].reverse()) await kb.up(m);
}
async function typeLine(text) {
  await kb.type(text);
  await kb.press('Enter');
}
const row = async (n) => (await screen()).split('\n')[n - 1] || '';
const cellAt = async (column, r) => page.evaluate(([c, rr]) => {
  const s = window.ox.cells();
  return s.cells[(rr - 1) * s.columns + c - 1];
}, [column, r]);

let navigationMs = 0, sizeBytes = 0, medianMs = 0, idleMs = 0, idleScriptMs = 0;
let demoBefore = null, capture = null, library = null;
try {
  await step('the page is small enough to download', async () => {
    for (const f of readdirSync(site)) sizeBytes += gzipSync(readFileSync(join(site, f)), { level: 9 }).length;
    assert.ok(sizeBytes <= kMaxDownloadBytes, `${sizeBytes} bytes gzipped`);
  });

  await step('the DOS prompt comes up with the demo files on drive C:', async () => {
    await page.goto(url);
    await waitForText(kPrompt, 60000);
    navigationMs = await page.evaluate(() => performance.now());
    const names = (await page.evaluate(() => window.ox.files())).map((f) => f.name);
    assert.deepEqual(names, ['DEMO.OXF', 'ORNATEX.EXE']);
    demoBefore = Buffer.from(await page.evaluate(() => window.ox.readFile('DEMO.OXF')));
  });

  await step('a key reaches the canvas within a frame', async () => {
    await page.click('#screen');
    for (let i = 0; i < kLatencyKeys; ++i) {
      const before = (await page.evaluate(() => window.ox.latencies())).length;
      await kb.press(i % 2 ? 'Backspace' : 'KeyA');
      await page.waitForFunction((n) => window.ox.latencies().length > n, before, { polling: 'raf' });
    }
    const l = (await page.evaluate(() => window.ox.latencies())).slice(-kLatencyKeys).sort((a, b) => a - b);
    medianMs = l[Math.floor(l.length / 2)];
    assert.ok(medianMs <= kFrameMs, `median ${medianMs} ms`);
  });

  await step('the PC runs no script while it waits at the prompt', async () => {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
      .map((m) => [m.name, m.value]));
    await page.waitForTimeout(300);
    const before = await metrics();
    await page.waitForTimeout(kIdleSeconds * 1000);
    const after = await metrics();
    const perSecond = (name) => (after[name] - before[name]) * 1000 / kIdleSeconds;
    idleScriptMs = perSecond('ScriptDuration');
    idleMs = perSecond('TaskDuration');  // the browser's own work too: the cursor's blinking
    assert.ok(idleScriptMs < kIdleScriptMsAllowed, `${idleScriptMs.toFixed(3)} ms of script a second`);
  });

  await step('OXFONTS makes a colour font and edits a symbol with chords', async () => {
    await typeLine('OXFONTS DEMO');
    await waitForText('Fonts Available in File: DEMO.OXF');
    await page.screenshot({ path: join(out, 'page.png') });
    await kb.press('n');
    await waitForText('Enter new font name');
    await typeLine('webfont');
    await waitForText('Select font type');
    await kb.press('c');
    await kb.press('3');
    await kb.press('Enter');
    await waitForText('webfont');
    const letter = (await screen()).match(/([A-Z]):\s+webfont/)[1];
    await kb.press('c');
    await kb.press(letter.toLowerCase());
    await kb.press('Shift+KeyA');
    await kb.press('Enter');
    await waitForText('Press ALT-H for Help');
    await kb.type('x');
    await chord(['Shift'], 'Space');
    await waitForText('( 3, 1)');
    // A solid space (the editor shows it as ≈), not the blank a plain Space types: the editor
    // saw Shift held.
    assert.equal((await cellAt(kGridLeft + 1, kGridTop)) & 0xff, kSolidSpaceShown);
    const colour = await cellAt(10, 25);
    await chord(['Control'], 'NumpadAdd');
    await page.waitForFunction((c) => {
      const s = window.ox.cells();
      return s.cells[24 * s.columns + 9] !== c;
    }, colour, { polling: 'raf', timeout: 5000 });
    await chord(['Alt'], 'KeyM');
    await waitForText('Draw');
  });

  await step('the screen on the canvas is the PC\'s, pixel for pixel', async () => {
    const [state, glyphs64, palette] = await page.evaluate(() =>
      [window.ox.cells(), window.ox.font(), window.ox.palette()]);
    const golden = drawScreen(state, Buffer.from(glyphs64, 'base64'), palette);
    const pngPath = join(out, 'golden.png');
    writeFileSync(pngPath, encodePng(golden.width, golden.height, golden.rgba));
    const expected = decodePng(readFileSync(pngPath));
    const shown = Buffer.from(await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let s = '';
      for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
      return btoa(s);
    }), 'base64');
    if (!shown.equals(expected.rgba)) {
      writeFileSync(join(out, 'canvas.png'), encodePng(expected.width, expected.height, shown));
      let first = 0;
      while (shown[first] === expected.rgba[first]) ++first;
      const px = first / 4;
      throw new Error(`pixel (${px % expected.width}, ${Math.floor(px / expected.width)}) differs; see ${out}`);
    }
  });

  await step('the font is saved and OXFONTS ends at the prompt', async () => {
    await chord(['Alt'], 'KeyX');
    await waitForText('CHANGING');
    await kb.press('Escape');
    await waitForText('Command:');
    await kb.press('q');
    await waitForText(kPrompt);
    await page.evaluate(() => window.ox.stored());
    library = Buffer.from(await page.evaluate(() => window.ox.readFile('DEMO.OXF')));
    assert.ok(library.includes('webfont'), 'the new font is in the library');
    assert.ok(library.length > demoBefore.length);
  });

  await step('the library downloads from the file panel byte for byte', async () => {
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.click('a.download[data-name="DEMO.OXF"]'),
    ]);
    const saved = join(out, 'DEMO.OXF');
    await download.saveAs(saved);
    assert.ok(readFileSync(saved).equals(library));
  });

  await step('Ctrl + right Shift with OXCATCH resident writes a capture to drive C:', async () => {
    await typeLine('OXCATCH /ASCII');
    await waitForText(kPrompt);
    const before = (await page.evaluate(() => window.ox.files())).map((f) => f.name);
    await kb.down('Control');
    await kb.down('ShiftRight');
    await kb.up('ShiftRight');
    await kb.up('Control');
    await page.waitForFunction((n) => window.ox.files().length > n, before.length, { timeout: 10000 });
    const added = (await page.evaluate(() => window.ox.files())).filter((f) => !before.includes(f.name));
    capture = added[0].name;
    await page.waitForFunction((name) =>
      document.getElementById('file-list').textContent.includes(name), capture);
    const text = Buffer.from(await page.evaluate((n) => window.ox.readFile(n), capture)).toString('latin1');
    assert.ok(text.toUpperCase().includes('OXCATCH /ASCII'), `the capture holds the screen:\n${text}`);
    await page.evaluate(() => window.ox.stored());
  });

  await step('a file the user chooses lands on drive C:', async () => {
    await page.setInputFiles('#pick', { name: 'mine.oxf', mimeType: 'application/octet-stream', buffer: library });
    await page.waitForFunction(() => window.ox.files().some((f) => f.name === 'MINE.OXF'));
    assert.ok(Buffer.from(await page.evaluate(() => window.ox.readFile('MINE.OXF'))).equals(library));
    await page.evaluate(() => window.ox.stored());
  });

  await step('after a reload drive C: still holds the library, the capture and the chosen file', async () => {
    await page.reload();
    await waitForText(kPrompt, 60000);
    const names = (await page.evaluate(() => window.ox.files())).map((f) => f.name);
    assert.ok(names.includes(capture) && names.includes('MINE.OXF'), names.join(' '));
    const again = Buffer.from(await page.evaluate(() => window.ox.readFile('DEMO.OXF')));
    assert.ok(again.equals(library));
  });
  await step('once loaded, the page comes up without the network', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.reload();
    await waitForText(kPrompt, 60000);
    await context.setOffline(false);
  });
  assert.deepEqual(errors, []);
} catch (e) {
  console.log(`The page's console:\n${consoleLines.slice(-30).join('\n')}`);
  process.exitCode = 1;
  throw e;
} finally {
  console.log(results.join('\n'));
  console.log(`web page: ${(sizeBytes / 1024).toFixed(0)} KiB gzipped; prompt ${navigationMs.toFixed(0)} ms ` +
    `after navigation; key to canvas median ${medianMs.toFixed(2)} ms of ${kLatencyKeys} keys; ` +
    `at the prompt ${idleScriptMs.toFixed(3)} ms of script and ${idleMs.toFixed(2)} ms of the ` +
    'page\'s main thread a second (cursor blinking included)');
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
