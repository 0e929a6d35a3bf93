#!/usr/bin/env node
// The browser check of the web build: Debian's chromium, headless, drawing with SwiftShader,
// driven by puppeteer-core. It serves the build folder on 127.0.0.1, opens the page as a phone
// would (412 × 915 touch viewport, upright), checks the "turn your phone" note and the capped
// pixel ratio, turns the phone sideways, taps through the start menu into a battle, holds the
// stick and the bomb button with two fingers, and checks by pixels that the battle is drawn and
// the HUD answers. Screenshots land in OUT (default: <build>/web-check).
//
//   node web/check.js BUILD_DIR [--fps-seconds N]
//
// Exit status 0 when every check passed, 1 otherwise; 77 when chromium is missing.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const root = path.resolve(__dirname, '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const out = process.env.OUT || path.join(build, 'web-check');
const deps = process.env.WEB_DEPS || path.join(root, '.web-deps');
const fpsSeconds = Number((process.argv.find((a) => a.startsWith('--fps-seconds=')) || '=5').split('=')[1]);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// ---- what the player taps, in the game's reference layout (1280 × 720, scaled to fit) ------
// Each step names a widget by its anchor (fractions of the screen) and its offset from there
// in reference pixels, as the scene files place them. When the menu changes, change this list.
const TAPS_TO_BATTLE = [
  // A first visit offers the tutorial over the menu; "NOT NOW" closes the offer.
  { what: 'NOT NOW on the tutorial offer', anchor: [0.5, 0.5], ref: [-170, 100], wait: 1000, optional: true },
  { what: 'PLAY on the start menu', anchor: [0, 0.5], ref: [194, -130], wait: 1200 },
  { what: 'START in the play box', anchor: [0.5, 0.5], ref: [110, 160], wait: 4000 },
];
// The battle's controls (scenes/BattleHud.cpp): the stick bottom left, B0 bottom right.
const STICK = { anchor: [0, 1], ref: [190, -180] };
const BOMB = { anchor: [1, 1], ref: [-170, -160] };

function refToScreen(w, h, p) {
  const s = Math.min(w / 1280, h / 720);
  return { x: Math.round(p.anchor[0] * w + p.ref[0] * s), y: Math.round(p.anchor[1] * h + p.ref[1] * s) };
}

// ---- a small static server (the page needs http: for its wasm and data) --------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(req.url.split('?')[0]);
    if (name === '/blank.html') {  // same origin as the game, without the game running
      res.writeHead(200, { 'Content-Type': 'text/html' }); res.end('<!doctype html><title>blank</title>'); return;
    }
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- pixels ---------------------------------------------------------------------------------
// Reads a PNG screenshot back through the page's own canvas (no image library needed here).
async function pixels(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return { w: img.width, h: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
  }, png.toString('base64'));
}
function region(img, cx, cy, r) {
  const px = [];
  for (let y = Math.max(0, cy - r); y < Math.min(img.h, cy + r); ++y)
    for (let x = Math.max(0, cx - r); x < Math.min(img.w, cx + r); ++x) {
      const i = (y * img.w + x) * 4;
      px.push([img.data[i], img.data[i + 1], img.data[i + 2]]);
    }
  return px;
}
function stats(px) {
  const colours = new Set();
  let sum = 0, sum2 = 0;
  for (const [r, g, b] of px) {
    colours.add((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    const l = 0.3 * r + 0.59 * g + 0.11 * b;
    sum += l; sum2 += l * l;
  }
  const mean = sum / Math.max(1, px.length);
  return { colours: colours.size, mean, spread: Math.sqrt(Math.max(0, sum2 / Math.max(1, px.length) - mean * mean)) };
}
function difference(a, b) {  // mean absolute difference per channel
  let d = 0;
  for (let i = 0; i < Math.min(a.length, b.length); ++i)
    d += Math.abs(a[i][0] - b[i][0]) + Math.abs(a[i][1] - b[i][1]) + Math.abs(a[i][2] - b[i][2]);
  return d / (3 * Math.max(1, Math.min(a.length, b.length)));
}

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok: !!ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ' (' + detail + ')' : ''}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  if (!fs.existsSync(chromium)) {
    console.log(`skipped: no chromium at ${chromium} (scripts/web-deps.sh --browser installs it)`);
    return 77;
  }
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data'])
    if (!fs.existsSync(path.join(build, f))) throw new Error(`${f} is missing from ${build}: run make web`);
  fs.mkdirSync(out, { recursive: true });
  const puppeteer = require(path.join(deps, 'node', 'node_modules', 'puppeteer-core'));
  const server = await serve(build);
  const url = `http://127.0.0.1:${server.address().port}/index.html?seed=7`;

  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--autoplay-policy=user-gesture-required', '--disable-dev-shm-usage'];
  // Chromium's sandbox refuses to run as root; anyone else keeps it.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                           protocolTimeout: 120000 });
  let status = 0;
  try {
    const page = await browser.newPage();
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push('page error: ' + e.message));

    // Upright phone: a note asks to turn it; the canvas keeps at most 2 pixels per CSS pixel.
    await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    await page.waitForFunction(() => document.body.dataset.skyrain === 'running', { timeout: 90000 });
    await sleep(1500);
    const upright = await page.evaluate(() => ({
      note: getComputedStyle(document.getElementById('turn')).display !== 'none',
      ratio: window.devicePixelRatio,
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    }));
    await page.screenshot({ path: path.join(out, '1-portrait.png') });
    check('portrait phone shows the turn-your-phone note', upright.note);
    check('pixel ratio capped at 2', upright.ratio <= 2 && upright.canvas[0] <= 2 * 412 + 1,
          `ratio ${upright.ratio}, canvas ${upright.canvas.join('x')}`);

    // Sideways, at one pixel per CSS pixel: the view the frame rate is measured in.
    const W = 915, H = 412;
    await page.setViewport({ width: W, height: H, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
    await sleep(1500);
    const sideways = await page.evaluate(() => ({
      note: getComputedStyle(document.getElementById('turn')).display !== 'none',
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    }));
    check('landscape hides the note and fills the screen', !sideways.note && sideways.canvas[0] === W && sideways.canvas[1] === H,
          `canvas ${sideways.canvas.join('x')}`);
    const menuShot = await page.screenshot({ path: path.join(out, '2-menu.png') });
    const menu = await pixels(page, menuShot);
    check('start menu drawn', stats(region(menu, W / 2, H / 2, 200)).colours > 20);
    // Captions are white glyphs from the font atlas (a texture the browser must read as
    // coverage): the first button to tap holds near-white pixels.
    const first = refToScreen(W, H, TAPS_TO_BATTLE[0]);
    const white = region(menu, first.x, first.y, 16).filter(([r, g, b]) => Math.min(r, g, b) > 200).length;
    check('menu captions drawn in white', white > 20, `${white} white pixels on ${TAPS_TO_BATTLE[0].what}`);

    const cdp = await page.target().createCDPSession();
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i, radiusX: 8, radiusY: 8, force: 1 })) });
    const tap = async (p) => { await touch('touchStart', [p]); await sleep(80); await touch('touchEnd', []); };

    // Browsers start sound suspended until a gesture; the page wakes it on the first tap.
    const audioState = () => page.evaluate(() => {
      const c = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      return c ? c.state : 'none';
    });
    const audioBefore = await audioState();

    let n = 3;
    for (const step of TAPS_TO_BATTLE) {
      const before = await pixels(page, await page.screenshot());
      await tap(refToScreen(W, H, step));
      await sleep(step.wait);
      const shot = await page.screenshot({ path: path.join(out, `${n++}-after-${step.what.split(' ')[0].toLowerCase()}.png`) });
      const changed = difference(region(before, W / 2, H / 2, 400), region(await pixels(page, shot), W / 2, H / 2, 400));
      if (!step.optional) check(`tap ${step.what} changes the screen`, changed > 2, `mean change ${changed.toFixed(1)}`);
      else console.log(`     tap ${step.what}: mean change ${changed.toFixed(1)}`);
    }
    const audioAfter = await audioState();
    check('sound runs after the first tap', audioAfter === 'running', `${audioBefore} before, ${audioAfter} after`);
    await sleep(2000);
    const battleShot = await page.screenshot({ path: path.join(out, `${n++}-battle.png`) });
    const battle = await pixels(page, battleShot);
    const view = stats(region(battle, W / 2, H / 3, 300));
    check('battle drawn (a varied view, not one flat colour)', view.colours > 40 && view.spread > 8,
          `${view.colours} colours, spread ${view.spread.toFixed(1)}`);
    check('battle differs from the menu', difference(region(menu, W / 2, H / 2, 400), region(battle, W / 2, H / 2, 400)) > 5);

    // Two fingers: the stick pushed up and right, the bomb button held.
    const stick = refToScreen(W, H, STICK), bomb = refToScreen(W, H, BOMB);
    const s = Math.min(W / 1280, H / 720);
    const pushed = { x: stick.x + Math.round(60 * s), y: stick.y - Math.round(60 * s), id: 1 };
    const idle = await pixels(page, battleShot);
    await touch('touchStart', [{ ...stick, id: 1 }]);
    await sleep(50);
    await touch('touchMove', [pushed]);
    await touch('touchStart', [pushed, { ...bomb, id: 2 }]);
    await sleep(700);
    const heldShot = await page.screenshot({ path: path.join(out, `${n++}-stick-and-bomb-held.png`) });
    const held = await pixels(page, heldShot);
    await sleep(1200);
    const bombsShot = await page.screenshot({ path: path.join(out, `${n++}-bombing.png`) });
    await touch('touchEnd', []);
    const r = Math.round(110 * s);
    const stickChange = difference(region(idle, stick.x, stick.y, r), region(held, stick.x, stick.y, r));
    const bombChange = difference(region(idle, bomb.x, bomb.y, r), region(held, bomb.x, bomb.y, r));
    check('the stick answers the finger', stickChange > 3, `mean change ${stickChange.toFixed(1)}`);
    check('the bomb button answers the finger', bombChange > 3, `mean change ${bombChange.toFixed(1)}`);
    const later = await pixels(page, bombsShot);
    check('the battle goes on (frames keep changing)',
          difference(region(held, W / 2, H / 3, 300), region(later, W / 2, H / 3, 300)) > 1);

    // Frame rate in this view: frames the page presents over a few seconds.
    const fps = await page.evaluate((secs) => new Promise((resolve) => {
      let frames = 0; const t0 = performance.now();
      function tick() {
        ++frames;
        if (performance.now() - t0 < secs * 1000) requestAnimationFrame(tick);
        else resolve(frames / ((performance.now() - t0) / 1000));
      }
      requestAnimationFrame(tick);
    }), fpsSeconds);
    console.log(`     frame rate at ${W}x${H} (SwiftShader): ${fps.toFixed(1)} fps`);

    // The progress lives in IndexedDB: a reload finds the record the menu wrote.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.skyrain === 'running', { timeout: 90000 });
    const saved = await page.evaluate(() => new Promise((resolve) => {
      const req = indexedDB.open('/home/web_user/.local/share/skyrain');
      req.onerror = () => resolve([]);
      req.onsuccess = () => {
        const db = req.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) { resolve([]); return; }
        const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => resolve(keys.result.map(String));
        keys.onerror = () => resolve([]);
      };
    }));
    check('progress kept in IndexedDB across a reload', saved.some((k) => k.endsWith('/fileData.json')),
          saved.map((k) => path.basename(k)).join(', '));

    // A damaged record in the browser's storage is kept aside and the game goes on, as on
    // the desktop.
    const idb = (fn, arg) => page.evaluate(new Function('arg', `return new Promise((resolve) => {
      const req = indexedDB.open('/home/web_user/.local/share/skyrain');
      req.onerror = () => resolve(null);
      req.onsuccess = () => { const db = req.result; (${fn})(db, arg, resolve); };
    });`), arg);
    // Off the game's page first, so that its own save on leaving cannot write over the damage.
    await page.goto(url.replace('index.html', 'blank.html'), { waitUntil: 'load' });
    const damaged = await idb(((db, arg, resolve) => {
      const store = db.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const key = arg + '/fileData.json';
      const get = store.get(key);
      get.onsuccess = () => {
        const entry = get.result;
        if (!entry) { resolve(false); return; }
        entry.contents = new TextEncoder().encode('{"this is": not a record');
        entry.timestamp = new Date();
        const put = store.put(entry, key);
        put.onsuccess = () => resolve(true);
        put.onerror = () => resolve(false);
      };
      get.onerror = () => resolve(false);
    }).toString(), '/home/web_user/.local/share/skyrain');
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    await page.waitForFunction(() => document.body.dataset.skyrain === 'running', { timeout: 90000 });
    await sleep(3000);
    const afterDamage = await idb(((db, arg, resolve) => {
      const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => resolve(keys.result.map(String));
      keys.onerror = () => resolve([]);
    }).toString(), null);
    const menuAgain = stats(region(await pixels(page, await page.screenshot({ path: path.join(out, `${n++}-after-damaged-save.png`) })), W / 2, H / 2, 200));
    check('a damaged record is kept aside and the game starts',
          damaged && (afterDamage || []).some((k) => /fileData\.json\.damaged-/.test(k)) && menuAgain.colours > 20,
          (afterDamage || []).map((k) => path.basename(k)).join(', '));

    const errors = logs.filter((l) => /page error|abort|exception/i.test(l));
    check('no script errors', errors.length === 0, errors.slice(0, 3).join(' | '));
    fs.writeFileSync(path.join(out, 'console.txt'), logs.join('\n') + '\n');
  } finally {
    await browser.close();
    server.close();
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`browser check: ${results.length - failed} passed, ${failed} failed; screenshots in ${out}`);
  if (failed) status = 1;
  return status;
}

main().then((code) => process.exit(code), (e) => { console.error('browser check: ' + (e.stack || e)); process.exit(1); });
