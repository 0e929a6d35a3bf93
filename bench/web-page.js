#!/usr/bin/env node
// The page's own figures, in headless chromium on SwiftShader against the deployable folder
// (build-web/dist) served by scripts/web-serve.py:
//
//   load   time from navigation to the first frame on screen, on a 4G-like line (9 Mbit/s
//          down, 150 ms round trip, the CPU 4x slower, through the DevTools protocol) and
//          without throttling; as served (brotli), gzip only, and uncompressed. A fresh
//          profile each time: nothing cached, no service worker.
//   fps    frames the game runs a second in a battle at 844 x 390, at 2 and 1 device pixels
//          per CSS pixel, for each quality level (no frame cap, no vsync); the best of N runs.
//
//   node bench/web-page.js BUILD_DIR [load|fps]... [--runs N] [--seconds S]
// Prints one line per figure; the median of N runs (default 3) for load times.
'use strict';

const fs = require('fs');
const path = require('path');
const { root, sleep, serve, launch, running, Fingers } = require(path.join(__dirname, '..', 'web', 'page-tools'));

const argv = process.argv.slice(2);
const build = path.resolve(argv.find((a) => !a.startsWith('--') && !['load', 'fps'].includes(a)) || path.join(root, 'build-web'));
const dist = path.join(build, 'dist');
const option = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? Number(argv[i + 1]) : def; };
const runs = option('--runs', 3);
const seconds = option('--seconds', 8);
const wanted = argv.filter((a) => ['load', 'fps'].includes(a));
const todo = wanted.length ? wanted : ['load', 'fps'];
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const FOUR_G = { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 3e6 / 8 };

async function firstFrame(browser, url, throttled) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (throttled) {
    await cdp.send('Network.emulateNetworkConditions', FOUR_G);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  }
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true });
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  await page.waitForFunction(() => Module.firstFrameAt !== undefined, { timeout: 120000, polling: 50 });
  const ms = await page.evaluate(() => Module.firstFrameAt);
  await ctx.close();
  return ms;
}

async function load() {
  for (const [label, enc] of [['as served (brotli)', 'br,gzip'], ['gzip only', 'gzip'], ['uncompressed', 'none']]) {
    const server = await serve(dist, enc);
    const browser = await launch();
    try {
      for (const throttled of [true, false]) {
        const times = [];
        for (let i = 0; i < runs; ++i) times.push(await firstFrame(browser, `${server.base}/index.html?seed=7`, throttled));
        console.log(`load  ${throttled ? '4G-like, CPU x4' : 'unthrottled    '}  ${label.padEnd(18)} first frame ${(median(times) / 1000).toFixed(2)} s` +
                    `  (runs: ${times.map((t) => (t / 1000).toFixed(2)).join(' ')})`);
      }
    } finally {
      await browser.close();
      server.close();
    }
  }
}

// Stores the game's settings file in the page's IndexedDB before it starts, as IDBFS keeps
// files (web/pre.js mounts the data folder there): the frame cap off.
const seedPrefs = (page, base, prefs) => page.goto(`${base}/manifest.webmanifest`).then(() => page.evaluate((text) => new Promise((resolve, reject) => {
  const dir = '/home/web_user/.local/share/skyrain';
  const req = indexedDB.open(dir, 21);
  req.onupgradeneeded = () => {
    const store = req.result.createObjectStore('FILE_DATA');
    store.createIndex('timestamp', 'timestamp', { unique: false });
  };
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const tx = req.result.transaction('FILE_DATA', 'readwrite');
    tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33152, contents: new TextEncoder().encode(text) }, dir + '/prefs.json');
    tx.oncomplete = () => { req.result.close(); resolve(); };
    tx.onerror = () => reject(tx.error);
  };
}), JSON.stringify(prefs)));

async function fps() {
  const server = await serve(dist);
  // Frames as fast as the game makes them: no vsync, no 60 Hz limit on requestAnimationFrame.
  const browser = await launch(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
  // Frames a second in a battle at one pixel ratio and quality level, over `secs` seconds.
  const measure = async (ratio, quality, secs) => {
    const ctx = await browser.createBrowserContext();
    const page = await ctx.newPage();
    // Not a phone: a phone-sized touch screen draws at most one pixel per CSS pixel below the
    // top quality (web/shell.html), and this measures both ratios at every level.
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: ratio, isMobile: false, hasTouch: false });
    // The frame cap off, as in the native run beside it.
    await seedPrefs(page, server.base, { FrameCap: 0, VSync: 0, TutorialOffered: 1 });
    await page.goto(`${server.base}/index.html?seed=7&quality=${quality}`, { waitUntil: 'load' });
    await running(page);
    await sleep(1500);
    const fingers = await Fingers.on(page, true);
    await fingers.intoBattle();
    await sleep(2000);
    const a = await page.evaluate(() => [Module._skyrain_frames(), performance.now()]);
    await sleep(secs * 1000);
    const b = await page.evaluate(() => [Module._skyrain_frames(), performance.now()]);
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    await ctx.close();
    return { canvas, fps: (b[0] - a[0]) / ((b[1] - a[1]) / 1000) };
  };
  try {
    // A first visit compiles SwiftShader's programs for the page: not part of any figure.
    await measure(2, 2, 2);
    for (const ratio of [2, 1]) {
      for (const quality of [0, 1, 2, 3]) {
        // The best of the runs: on a machine shared with other work, the least disturbed one.
        const all = [];
        for (let i = 0; i < runs; ++i) all.push(await measure(ratio, quality, seconds));
        const best = all.reduce((a, b) => (b.fps > a.fps ? b : a));
        console.log(`fps   844x390 x${ratio} (canvas ${best.canvas.join('x')}) quality ${quality}: ${best.fps.toFixed(1)} frames/s` +
                    `  (runs: ${all.map((m) => m.fps.toFixed(1)).join(' ')})`);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
}

(async () => {
  if (!fs.existsSync(path.join(dist, 'index.html'))) throw new Error(`${dist}/index.html is missing: run make web`);
  if (todo.includes('load')) await load();
  if (todo.includes('fps')) await fps();
})().then(() => process.exit(0), (e) => { console.error('web-page: ' + (e.stack || e)); process.exit(1); });
