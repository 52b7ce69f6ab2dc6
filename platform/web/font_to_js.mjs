// Converts an 8x16 PSF console font (version 1 or 2, gzipped or not, with a Unicode table) into
// the page's font.js: 256 glyphs of 16 bytes in code page 437 order, and the Unicode character
// of each code for the page's text hook. The code page's characters are read from the PC's own
// table (platform/cp437.cpp).
//   node font_to_js.mjs FONT.psf[.gz] platform/cp437.cpp OUT.js
import { readFileSync, writeFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';

const [fontPath, tablePath, outPath] = process.argv.slice(2);
let psf = readFileSync(fontPath);
if (psf[0] === 0x1f && psf[1] === 0x8b) psf = gunzipSync(psf);

const kHeight = 16;
let glyphCount, glyphBytes, height, glyphsAt, tableAt, utf8Table;
if (psf[0] === 0x36 && psf[1] === 0x04) {
  const mode = psf[2];
  glyphCount = mode & 0x01 ? 512 : 256;
  height = glyphBytes = psf[3];
  glyphsAt = 4;
  tableAt = mode & 0x06 ? glyphsAt + glyphCount * glyphBytes : -1;
  utf8Table = false;
} else if (psf.readUInt32LE(0) === 0x864ab572) {
  glyphsAt = psf.readUInt32LE(8);
  const flags = psf.readUInt32LE(12);
  glyphCount = psf.readUInt32LE(16);
  glyphBytes = psf.readUInt32LE(20);
  height = psf.readUInt32LE(24);
  if (psf.readUInt32LE(28) !== 8) throw new Error(`${fontPath}: glyphs are not 8 pixels wide`);
  tableAt = flags & 1 ? glyphsAt + glyphCount * glyphBytes : -1;
  utf8Table = true;
} else {
  throw new Error(`${fontPath}: not a PSF font`);
}
if (height !== kHeight || glyphBytes !== kHeight) throw new Error(`${fontPath}: not 8x16`);

// Unicode character -> glyph, from the font's table (the first glyph that names it wins).
const glyphOf = new Map();
if (tableAt >= 0) {
  let at = tableAt;
  for (let g = 0; g < glyphCount && at < psf.length; ++g) {
    let inSequence = false;
    for (;;) {
      if (utf8Table) {
        const b = psf[at];
        if (b === 0xff) { ++at; break; }
        if (b === 0xfe) { inSequence = true; ++at; continue; }
        const ch = psf.subarray(at).toString('utf8').codePointAt(0);
        at += Buffer.byteLength(String.fromCodePoint(ch));
        if (!inSequence && !glyphOf.has(ch)) glyphOf.set(ch, g);
      } else {
        const u = psf.readUInt16LE(at);
        at += 2;
        if (u === 0xffff) break;
        if (u === 0xfffe) { inSequence = true; continue; }
        if (!inSequence && !glyphOf.has(u)) glyphOf.set(u, g);
      }
    }
  }
}

const source = readFileSync(tablePath, 'utf8');
const block = source.match(/kGlyphs = \{([^}]*)\}/);
if (!block) throw new Error(`${tablePath}: no code page table`);
const unicode = block[1].match(/0x[0-9A-Fa-f]+/g).map((h) => parseInt(h, 16));
if (unicode.length !== 256) throw new Error(`${tablePath}: the table has ${unicode.length} codes`);

const glyphs = Buffer.alloc(256 * kHeight);
const blank = [0x00, 0x20, 0xff];  // NUL, space and the no-break space draw nothing
for (let code = 0; code < 256; ++code) {
  if (blank.includes(code)) continue;
  const g = glyphOf.has(unicode[code]) ? glyphOf.get(unicode[code]) : code;
  psf.copy(glyphs, code * kHeight, glyphsAt + g * glyphBytes, glyphsAt + (g + 1) * glyphBytes);
}
const missing = unicode.filter((u, code) => !blank.includes(code) && !glyphOf.has(u));
if (tableAt >= 0 && missing.length) {
  console.warn(`font_to_js: ${missing.length} characters taken by position`);
}
writeFileSync(outPath,
  `// Generated from ${fontPath.split('/').pop()} by font_to_js.mjs: do not edit.\n` +
  `const OX_FONT = ${JSON.stringify({ glyphs: glyphs.toString('base64'), unicode })};\n`);
