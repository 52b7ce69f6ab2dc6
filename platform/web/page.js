// The page's side of the DOS session: it draws the PC's text screen on a canvas, turns key
// presses and releases into the PC's keys (by KeyboardEvent.code, the physical key), sounds the
// speaker, and keeps drive C: (the folder /c) in IndexedDB with a panel to add and fetch files.
// The C++ host (web_host.cpp) calls window.oxPage; tests read window.ox.
'use strict';

(function () {
  const kDrive = '/c';
  const kDemo = '/demo';
  const kVisited = 'oxdos-drive-c-filled';
  const kCellWidth = 8, kCellHeight = 16;
  const kPalette = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ].map((c) => [c >> 16, (c >> 8) & 0xff, c & 0xff]);
  // Cursor start and end lines below 8 are a CGA shape: the VGA BIOS doubles them.
  const kCgaCursorLines = 8;
  // The speaker as a square wave, quiet enough beside other sounds.
  const kVolume = 0.06;

  const glyphs = Uint8Array.from(atob(OX_FONT.glyphs), (c) => c.charCodeAt(0));
  const canvas = document.getElementById('canvas');
  const blinkCanvas = document.getElementById('blink');
  const screenEl = document.getElementById('screen');
  const frame = document.getElementById('screen-frame');
  const cursorEl = document.getElementById('cursor');
  const ctx = canvas.getContext('2d');
  const blinkCtx = blinkCanvas.getContext('2d');
  const statusEl = document.getElementById('status');

  let columns = 0, rows = 0, shown = null, image = null, blinkImage = null;
  let scale = 1;
  const keys = [];            // "Code 1" (press) and "Code 0" (release), oldest first
  const held = new Set();     // codes pressed and not released
  let wake = null, wakeTimer = null;
  let keyTime = null;         // when the oldest key not yet seen on the screen was pressed
  const latencies = [];
  let audio = null, oscillator = null, muted = false;
  let syncing = null, syncAgain = false;
  const yielder = new MessageChannel();

  // --- Screen ------------------------------------------------------------------------------
  function resize(newColumns, newRows) {
    columns = newColumns;
    rows = newRows;
    for (const c of [canvas, blinkCanvas]) {
      c.width = columns * kCellWidth;
      c.height = rows * kCellHeight;
    }
    image = ctx.createImageData(canvas.width, canvas.height);
    blinkImage = blinkCtx.createImageData(canvas.width, canvas.height);
    shown = new Uint16Array(columns * rows).fill(0xffff);  // no cell matches: all are drawn
    fit();
  }

  // The largest whole-pixel scale that fits the window beside the file panel.
  function fit() {
    if (!columns) return;
    const w = columns * kCellWidth, h = rows * kCellHeight;
    const panel = document.getElementById('files').offsetWidth + 40;
    const room = Math.min((window.innerWidth - panel) / w, (window.innerHeight - 110) / h);
    scale = Math.max(1, Math.floor(room));
    screenEl.style.width = w + 'px';
    screenEl.style.height = h + 'px';
    screenEl.style.transform = `scale(${scale})`;
    frame.style.width = w * scale + 'px';
    frame.style.height = h * scale + 'px';
  }
  window.addEventListener('resize', fit);

  function drawCell(i, cell) {
    const ch = cell & 0xff, attr = cell >> 8;
    const fg = kPalette[attr & 0x0f], bg = kPalette[(attr >> 4) & 0x07];
    const blinking = (attr & 0x80) !== 0;
    const x0 = (i % columns) * kCellWidth, y0 = Math.floor(i / columns) * kCellHeight;
    const stride = columns * kCellWidth * 4;
    const px = image.data, bpx = blinkImage.data;
    for (let y = 0; y < kCellHeight; ++y) {
      const bits = glyphs[ch * kCellHeight + y];
      let at = (y0 + y) * stride + x0 * 4;
      for (let x = 0; x < kCellWidth; ++x, at += 4) {
        const c = bits & (0x80 >> x) ? fg : bg;
        px[at] = c[0]; px[at + 1] = c[1]; px[at + 2] = c[2]; px[at + 3] = 255;
        // The blink layer covers the character with its background half of the time.
        bpx[at] = bg[0]; bpx[at + 1] = bg[1]; bpx[at + 2] = bg[2]; bpx[at + 3] = blinking ? 255 : 0;
      }
    }
  }

  function present(cells, newColumns, newRows, cursorColumn, cursorRow, start, end, visible) {
    if (newColumns !== columns || newRows !== rows) resize(newColumns, newRows);
    let changed = false;
    for (let i = 0; i < cells.length; ++i) {
      if (cells[i] === shown[i]) continue;
      shown[i] = cells[i];
      drawCell(i, cells[i]);
      changed = true;
    }
    if (changed) {
      ctx.putImageData(image, 0, 0);
      blinkCtx.putImageData(blinkImage, 0, 0);
    }
    if (visible && cursorColumn < columns && cursorRow < rows) {
      if (start < kCgaCursorLines && end < kCgaCursorLines) { start *= 2; end = end * 2 + 1; }
      end = Math.min(end, kCellHeight - 1);
      cursorEl.style.display = 'block';
      cursorEl.style.left = cursorColumn * kCellWidth + 'px';
      cursorEl.style.top = cursorRow * kCellHeight + start + 'px';
      cursorEl.style.height = Math.max(end - start + 1, 1) + 'px';
      cursorEl.style.background = `rgb(${kPalette[(shown[cursorRow * columns + cursorColumn] >> 8) & 0x0f]})`;
    } else {
      cursorEl.style.display = 'none';
    }
    if (changed && keyTime !== null) {
      latencies.push(performance.now() - keyTime);
      keyTime = null;
    }
  }

  // --- Keys --------------------------------------------------------------------------------
  function wakeMachine() {
    if (!wake) return;
    const w = wake;
    wake = null;
    clearTimeout(wakeTimer);
    w();
  }
  yielder.port1.onmessage = wakeMachine;

  function waitForKey(timeoutMs, wakeUp) {
    wake = wakeUp;
    if (keys.length || timeoutMs === 0) {
      yielder.port2.postMessage(0);  // the browser's turn, without setTimeout's clamping
    } else if (timeoutMs > 0) {
      wakeTimer = setTimeout(wakeMachine, timeoutMs);
    }
  }

  function queueKey(code, down) {
    if (down) held.add(code); else held.delete(code);
    keys.push(`${code} ${down ? 1 : 0}`);
    if (down && keyTime === null) keyTime = performance.now();
    wakeMachine();
  }

  // Keys the page must leave to the browser: none but those it never sees.
  function handleKey(e, down) {
    if (e.target instanceof HTMLInputElement) return;
    if (!e.code) return;
    e.preventDefault();
    startAudio();
    if (!down && !held.has(e.code)) return;
    queueKey(e.code, down);
  }
  window.addEventListener('keydown', (e) => handleKey(e, true));
  window.addEventListener('keyup', (e) => handleKey(e, false));
  // Keys held when the page loses the keyboard are let go, or they would stay down in the PC.
  window.addEventListener('blur', () => { for (const code of [...held]) queueKey(code, false); });

  for (const button of document.querySelectorAll('#keyrow button')) {
    button.addEventListener('click', () => {
      const codes = button.dataset.keys.split(' ');
      for (const c of codes) queueKey(c, true);
      for (const c of codes.slice().reverse()) queueKey(c, false);
      button.blur();
    });
  }

  // --- Sound -------------------------------------------------------------------------------
  function startAudio() {
    if (audio) return;
    try { audio = new AudioContext(); } catch (e) { audio = null; }
  }
  function tone(hz) {
    if (oscillator) { oscillator.stop(); oscillator = null; }
    if (!audio || muted || hz <= 0) return;
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    const gain = audio.createGain();
    gain.gain.value = kVolume;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
  }
  function beep(hz, ms) {
    if (!audio || muted || hz <= 0 || ms <= 0) return;
    const o = audio.createOscillator(), gain = audio.createGain();
    o.type = 'square';
    o.frequency.value = hz;
    gain.gain.value = kVolume;
    o.connect(gain).connect(audio.destination);
    o.start();
    o.stop(audio.currentTime + ms / 1000);
  }
  document.getElementById('mute').addEventListener('change', (e) => {
    muted = e.target.checked;
    if (muted) tone(0);
  });

  // --- Drive C: ----------------------------------------------------------------------------
  const FS = () => Module.FS;

  function listFiles() {
    const out = [];
    for (const name of FS().readdir(kDrive)) {
      if (name === '.' || name === '..') continue;
      const st = FS().stat(`${kDrive}/${name}`);
      if (FS().isDir(st.mode)) continue;
      out.push({ name, size: st.size, mtime: st.mtime.getTime() });
    }
    return out.sort((a, b) => a.name.localeCompare(b.name));
  }

  function findFile(name) {
    const upper = name.toUpperCase();
    const f = listFiles().find((x) => x.name.toUpperCase() === upper);
    return f ? `${kDrive}/${f.name}` : null;
  }

  function refreshPanel() {
    const body = document.getElementById('file-list');
    body.textContent = '';
    for (const f of listFiles()) {
      const tr = document.createElement('tr');
      const when = new Date(f.mtime);
      const cells = [f.name, f.size.toLocaleString('en'),
        `${when.toISOString().slice(0, 10)} ${when.toTimeString().slice(0, 5)}`];
      cells.forEach((text, i) => {
        const td = document.createElement('td');
        td.textContent = text;
        if (i === 1) td.className = 'size';
        tr.appendChild(td);
      });
      const td = document.createElement('td');
      const a = document.createElement('a');
      a.textContent = 'Download';
      a.href = '#';
      a.className = 'download';
      a.dataset.name = f.name;
      a.addEventListener('click', (e) => { e.preventDefault(); download(f.name); });
      td.appendChild(a);
      tr.appendChild(td);
      body.appendChild(tr);
    }
  }

  function download(name) {
    const blob = new Blob([FS().readFile(`${kDrive}/${name}`)], { type: 'application/octet-stream' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // Stores drive C: in IndexedDB; a change that comes while one is stored is stored after it.
  function store() {
    if (syncing) { syncAgain = true; return syncing; }
    syncing = new Promise((resolve) => {
      FS().syncfs(false, (err) => {
        if (err) statusEl.textContent = `Drive C: could not be stored: ${err}`;
        syncing = null;
        resolve();
        if (syncAgain) { syncAgain = false; store(); }
      });
    });
    return syncing;
  }

  function filesChanged() {
    refreshPanel();
    store();
  }

  // A file the user brings replaces any file of that name in one step, as the programs' own
  // saves do: it is written beside it and renamed over it.
  async function addFiles(list) {
    for (const file of list) {
      const name = file.name.toUpperCase();
      const data = new Uint8Array(await file.arrayBuffer());
      const temp = `${kDrive}/${name}.NEW`;
      FS().writeFile(temp, data);
      FS().rename(temp, `${kDrive}/${name}`);
    }
    filesChanged();
  }
  document.getElementById('pick').addEventListener('change', (e) => {
    addFiles([...e.target.files]);
    e.target.value = '';
  });
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dropping'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    addFiles([...e.dataTransfer.files]);
  });

  function mountDrive() {
    FS().mkdir(kDrive);
    FS().mount(Module.IDBFS, {}, kDrive);
    Module.addRunDependency('drive-c');
    FS().syncfs(true, (err) => {
      if (err) statusEl.textContent = `Drive C: could not be read: ${err}`;
      // The first visit finds the demo files on drive C:.
      if (!localStorage.getItem(kVisited)) {
        for (const name of FS().readdir(kDemo)) {
          if (name === '.' || name === '..') continue;
          FS().writeFile(`${kDrive}/${name}`, FS().readFile(`${kDemo}/${name}`));
        }
        localStorage.setItem(kVisited, '1');
        store();
      }
      Module.removeRunDependency('drive-c');
    });
  }

  // --- The program -------------------------------------------------------------------------
  const started = performance.now();
  window.Module = {
    preRun: [mountDrive],
    onRuntimeInitialized() {
      refreshPanel();
      statusEl.textContent = 'Ready.';
      Module.callMain([]);
    },
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
  };

  function screenLines() {
    const out = [];
    for (let r = 0; r < rows; ++r) {
      let line = '';
      for (let c = 0; c < columns; ++c) line += String.fromCodePoint(OX_FONT.unicode[shown[r * columns + c] & 0xff]);
      out.push(line.replace(/\s+$/, ''));
    }
    return out;
  }

  window.oxPage = {
    present, waitForKey, tone, beep, filesChanged,
    takeKey: () => (keys.length ? keys.shift() : null),
    keysWaiting: () => keys.length,
  };
  // For tests: the screen, the files, and what the page measured.
  window.ox = {
    screenText: () => screenLines().join('\n'),
    cells: () => ({ columns, rows, cells: Array.from(shown) }),
    font: () => OX_FONT.glyphs,
    palette: () => kPalette,
    files: () => listFiles(),
    readFile: (name) => { const p = findFile(name); return p ? Array.from(FS().readFile(p)) : null; },
    stored: () => syncing || Promise.resolve(),
    latencies: () => latencies.slice(),
    startedAt: started,
  };

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
