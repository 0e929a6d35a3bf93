#!/usr/bin/env node
// The browser check of the web build: Debian's chromium, headless, drawing with SwiftShader,
// driven by puppeteer-core, against the deployable folder served by the project's own server
// (scripts/web-serve.py). It plays the page as a phone player would (844 × 390 and 390 × 844,
// three device pixels per CSS pixel, touch) and checks, each where a browser can show it:
//
//   the turn-your-phone note and the capped pixel ratio; one loading bar over every file,
//   with bytes and a percentage; sound that a tap wakes; taps into a battle, the stick and the
//   bomb button; touch targets of at least 44 CSS px, text of at least 12 px and no key hints
//   on a touch screen, inside the safe area (the menu, its settings, controller panel, STATS
//   page and workshop, the battle HUD, its pause and end panels, the replay viewer); a hidden tab, a turn upright and a lost WebGL
//   context each leaving the battle paused on its panel, and the picture coming back after
//   the context does; links opening a new tab; fullscreen from the tap itself and a switch
//   that shows the page's real state after a reload; progress kept in IndexedDB and a damaged
//   record kept aside; an installable page that starts again offline; the page's own message
//   without WebGL 2 (no dialog, no download); the notice when storage is blocked.
//
// Screenshots land in OUT (default: <build>/web-check).
//
//   node web/check.js BUILD_DIR
//
// Exit status 0 when every check passed, 1 otherwise; 77 when chromium is missing.
'use strict';

const fs = require('fs');
const path = require('path');
const { root, chromium, sleep, serve, launch, ui, widget, running, Fingers } = require('./page-tools');

const build = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const dist = path.join(build, 'dist');
const out = process.env.OUT || path.join(build, 'web-check');
const dataDir = '/home/web_user/.local/share/skyrain';

const LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const PORTRAIT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
const MIN_TARGET = 44;  // CSS px: the smallest control a fingertip hits reliably
const MIN_TEXT = 12;    // CSS px

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok: !!ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ' (' + detail + ')' : ''}`);
}

// ---- pixels ---------------------------------------------------------------------------------
// Reads a PNG screenshot back through a page's own canvas (no image library needed here).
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
  }, Buffer.from(png).toString('base64'));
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
// Screenshots are at device pixels; the checks look at the middle of the CSS view.
async function shot(page, name) {
  const png = await page.screenshot(name ? { path: path.join(out, name + '.png') } : {});
  return pixels(page, png);
}
const centre = (img, r) => region(img, Math.round(img.w / 2), Math.round(img.h / 3), r);

// ---- the game's screen --------------------------------------------------------------------
async function waitFor(page, fn, ms) {
  const until = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v || Date.now() > until) return v;
    await sleep(150);
  }
}
const paused = async (page) => !!(await widget(page, 'Continue'));

async function openGame(context, url, viewport, before) {
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.type() + ': ' + m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  page.on('dialog', (d) => { log.push('dialog: ' + d.message()); d.dismiss().catch(() => {}); });
  if (before) await page.evaluateOnNewDocument(before);
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  return { page, log };
}
const shown = (page, id) => page.evaluate((i) => getComputedStyle(document.getElementById(i)).display !== 'none', id);
const scriptErrors = (log) => log.filter((l) => /page error|abort|exception|uncaught|transaction/i.test(l));

// Every control on screen at least MIN_TARGET on its short side, every text at least MIN_TEXT
// high, no key hint, and all of it inside the safe area.
function layoutFaults(list, view, insets) {
  const faults = [];
  for (const w of list) {
    if (['button', 'toggle', 'slider', 'dropdown', 'stick', 'hold'].includes(w.kind) && Math.min(w.w, w.h) < MIN_TARGET - 0.5)
      faults.push(`${w.name} ${w.w}x${w.h}`);
    if (w.font !== undefined && w.font < MIN_TEXT - 0.05) faults.push(`${w.name} text ${w.font}px`);
    if (/ Key$/.test(w.name)) faults.push(`${w.name} (key hint "${w.text}")`);
    if (w.kind !== 'text' && (w.x < insets[0] - 0.5 || w.y < insets[1] - 0.5 ||
        w.x + w.w > view.width - insets[2] + 0.5 || w.y + w.h > view.height - insets[3] + 0.5))
      faults.push(`${w.name} outside the safe area`);
  }
  return faults;
}

// Hides the page and shows it again between two frames, as a phone switching apps does: no
// frame runs while a tab is hidden, so the game gets both in its first frame back.
const hideAndShow = (page) => page.evaluate(() => {
  const set = (hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  };
  set(true);
  window.dispatchEvent(new Event('pagehide'));
  set(false);
});

async function main() {
  if (!fs.existsSync(chromium)) {
    console.log(`skipped: no chromium at ${chromium} (scripts/web-deps.sh --browser installs it)`);
    return 77;
  }
  if (!fs.existsSync(path.join(dist, 'index.html'))) throw new Error(`${dist}/index.html is missing: run make web`);
  fs.mkdirSync(out, { recursive: true });
  const server = await serve(dist);
  const base = server.base;
  const url = `${base}/index.html?seed=7`;
  const table = JSON.parse(/<script type="application\/json" id="files">([^<]*)<\/script>/.exec(
    fs.readFileSync(path.join(dist, 'index.html'), 'utf8'))[1]);
  const totalBytes = Object.values(table).reduce((a, b) => a + b, 0);

  const browser = await launch(['--autoplay-policy=user-gesture-required']);
  const allLogs = [];
  try {
    // ---- a phone, upright, then sideways into a battle ---------------------------------------
    // The browser's own profile (fresh for this run): an incognito one cannot install pages.
    const ctx = browser.defaultBrowserContext();
    // The loading bar's texts, as they change.
    const watchStatus = () => {
      window.__statusSeen = [];
      document.addEventListener('DOMContentLoaded', () => {
        const s = document.getElementById('status');
        if (!s) return;
        new MutationObserver(() => window.__statusSeen.push(s.textContent)).observe(s, { childList: true, characterData: true, subtree: true });
      });
    };
    // Browsers hold sound until the player's first gesture. This Chromium, driven headless,
    // lets pages play at once whatever --autoplay-policy says, so the check holds it the way
    // a phone's browser does: every audio context starts suspended, and resume() works only
    // once the page has had a real (trusted) gesture.
    const holdSound = () => {
      const Real = window.AudioContext || window.webkitAudioContext;
      if (!Real) return;
      class Held extends Real {
        constructor(...a) { super(...a); Real.prototype.suspend.call(this); }
        resume() {
          return navigator.userActivation && navigator.userActivation.hasBeenActive ? super.resume() : Promise.resolve();
        }
      }
      window.AudioContext = window.webkitAudioContext = Held;
    };
    const { page, log } = await openGame(ctx, url, PORTRAIT, `(${watchStatus})(); (${holdSound})();`);
    allLogs.push(log);
    await running(page);
    await sleep(1500);
    const seen = await page.evaluate(() => window.__statusSeen);
    const last = seen.filter((t) => /MB/.test(t)).pop() || '';
    check('one loading bar over every file, with bytes and a percentage',
          seen.some((t) => /Downloading [\d.]+ of [\d.]+ MB \(\d+ %\)/.test(t)) && /\(100 %\)/.test(last) &&
          last.includes((totalBytes / 1048576).toFixed(1) + ' MB'),
          `${seen.length} updates, last "${last}", files ${(totalBytes / 1048576).toFixed(2)} MB`);
    const upright = await page.evaluate(() => ({
      note: getComputedStyle(document.getElementById('turn')).display !== 'none',
      ratio: window.devicePixelRatio,
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    }));
    await shot(page, '1-portrait');
    check('portrait phone shows the turn-your-phone note', upright.note);
    check('pixel ratio capped at 2', upright.ratio <= 2 && upright.canvas[0] <= 2 * PORTRAIT.width + 1,
          `ratio ${upright.ratio}, canvas ${upright.canvas.join('x')}`);

    await page.setViewport(LANDSCAPE);
    await sleep(1500);
    const { width: W, height: H } = LANDSCAPE;
    const sideways = await page.evaluate(() => ({
      note: getComputedStyle(document.getElementById('turn')).display !== 'none',
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
      ratio: window.devicePixelRatio,
    }));
    check('a phone draws one device pixel per CSS pixel below the top quality', sideways.ratio === 1,
          `ratio ${sideways.ratio}`);
    check('landscape hides the note and fills the screen',
          !sideways.note && sideways.canvas[0] === Math.round(W * sideways.ratio) && sideways.canvas[1] === Math.round(H * sideways.ratio),
          `canvas ${sideways.canvas.join('x')} at ratio ${sideways.ratio}`);
    const menu = await shot(page, '2-menu');
    check('start menu drawn', stats(centre(menu, 300)).colours > 20);
    const insets = await page.evaluate(() => Module.skyrainPage.insets());
    const cdp = await page.target().createCDPSession();
    const fingers = new Fingers(page, cdp);

    // Browsers start sound suspended until a gesture; the page wakes it on the first tap.
    const audioState = () => page.evaluate(() => {
      const c = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      return c ? c.state : 'none';
    });
    const audioBefore = await audioState();
    await fingers.tap('TutorialOffer No', 800);
    const audioAfter = await audioState();
    check('sound is held until the first tap and runs after it', audioBefore === 'suspended' && audioAfter === 'running',
          `${audioBefore} before, ${audioAfter} after`);
    const menuFaults = layoutFaults(await ui(page), LANDSCAPE, insets);
    check(`menu at ${W}x${H}: touch targets >= ${MIN_TARGET} px, text >= ${MIN_TEXT} px, no key hints`,
          menuFaults.length === 0, menuFaults.slice(0, 6).join('; '));

    // ---- links and fullscreen, from the settings ---------------------------------------------
    await fingers.tap('Menu Settings', 900);
    await shot(page, '3-settings');
    const settingsFaults = layoutFaults(await ui(page), LANDSCAPE, insets);
    check('settings on a touch screen: no key bindings or vertical sync, targets and text large enough',
          settingsFaults.length === 0 && !(await widget(page, 'VSync')) && !(await widget(page, 'Key 0')),
          settingsFaults.slice(0, 6).join('; '));
    const opened = new Promise((resolve) => {
      const onTarget = (t) => { if (t.type() === 'page' && /^https?:/.test(t.url())) { browser.off('targetcreated', onTarget); resolve(t); } };
      browser.on('targetcreated', onTarget);
      setTimeout(() => resolve(null), 5000);
    });
    const linkShown = await fingers.tap('Link Reddit', 300);
    const target = await opened;
    // "noopener": the new tab has no way back to the game's page.
    const info = target ? await browser.target().createCDPSession().then((s) =>
      s.send('Target.getTargetInfo', { targetId: target._targetId })).then((r) => r.targetInfo, () => null) : null;
    check('a link opens in a new tab, without a handle on the game', linkShown && info && info.canAccessOpener === false,
          target ? `${target.url()}, can reach the game: ${info && info.canAccessOpener}` : 'no new tab');
    if (target) { const p = await target.page(); if (p) await p.close(); }
    await page.bringToFront();

    const fsState = async () => ({
      page: await page.evaluate(() => !!document.fullscreenElement),
      toggle: ((await widget(page, 'Fullscreen')) || {}).on,
    });
    await fingers.tap('Fullscreen', 300);
    const afterOn = await waitFor(page, async () => { const s = await fsState(); return s.page && s.toggle ? s : null; }, 3000) || await fsState();
    check('fullscreen comes with the tap that asks for it, and the switch says so', afterOn.page && afterOn.toggle,
          `page ${afterOn.page}, switch ${afterOn.toggle}`);
    await fingers.tap('Fullscreen', 300);
    const afterOff = await waitFor(page, async () => { const s = await fsState(); return !s.page && s.toggle === false ? s : null; }, 3000) || await fsState();
    check('a second tap leaves fullscreen', !afterOff.page && afterOff.toggle === false, `page ${afterOff.page}, switch ${afterOff.toggle}`);
    await fingers.tap('Fullscreen', 500);  // on again, for the reload below
    // The pad's bindings: a pad may be paired with a phone.
    const padOpened = await fingers.tap('Keys Pad', 700);
    await shot(page, '3-controller');
    const padFaults = layoutFaults(await ui(page), LANDSCAPE, insets);
    check('the controller panel on a touch screen: targets and text large enough',
          padOpened && !!(await widget(page, 'Pad 0')) && padFaults.length === 0, padFaults.slice(0, 6).join('; '));
    await fingers.tap('PadClose', 500);
    await fingers.tap('SettingsClose', 700);

    // The player's records.
    const statsOpened = await fingers.tap('Menu Stats', 700);
    await shot(page, '3-stats');
    const statsFaults = layoutFaults(await ui(page), LANDSCAPE, insets);
    check('the STATS page on a touch screen: targets and text large enough',
          statsOpened && !!(await widget(page, 'RecordsClose')) && statsFaults.length === 0, statsFaults.slice(0, 6).join('; '));
    await fingers.tap('RecordsClose', 500);

    // The workshop's upgrades slide in at the right.
    await fingers.tap('Menu Upgrade', 900);
    await shot(page, '3-workshop');
    const shopFaults = layoutFaults(await ui(page), LANDSCAPE, insets);
    check('workshop on a touch screen: targets and text large enough',
          !!(await widget(page, 'SPEED Buy')) && shopFaults.length === 0, shopFaults.slice(0, 6).join('; '));
    await fingers.tap('UpgradeClose', 900);

    // ---- into a battle -------------------------------------------------------------------------
    await fingers.tap('Menu Play', 1000);
    await fingers.tap('StartGame', 5000);
    const battle = await shot(page, '4-battle');
    const view = stats(centre(battle, 300));
    check('battle drawn (a varied view, not one flat colour)', view.colours > 40 && view.spread > 8,
          `${view.colours} colours, spread ${view.spread.toFixed(1)}`);
    const hud = await ui(page);
    const hudFaults = layoutFaults(hud, LANDSCAPE, insets);
    check(`battle HUD at ${W}x${H}: touch targets >= ${MIN_TARGET} px, text >= ${MIN_TEXT} px, no key hints, inside the safe area`,
          hud.some((w) => w.name === 'Joystick') && hudFaults.length === 0, hudFaults.slice(0, 8).join('; '));

    // Two fingers: the stick pushed up and right, the bomb button held.
    const stickW = await widget(page, 'Joystick'), bombW = await widget(page, 'B0');
    const ratio = sideways.ratio;
    const stick = { x: Math.round(stickW.x + stickW.w / 2), y: Math.round(stickW.y + stickW.h / 2) };
    const bomb = { x: Math.round(bombW.x + bombW.w / 2), y: Math.round(bombW.y + bombW.h / 2) };
    const pushed = { x: stick.x + 30, y: stick.y - 30, id: 1 };
    const idle = await shot(page);
    await fingers.send('touchStart', [{ ...stick, id: 1 }]);
    await sleep(50);
    await fingers.send('touchMove', [pushed]);
    await fingers.send('touchStart', [pushed, { ...bomb, id: 2 }]);
    await sleep(700);
    const held = await shot(page, '5-stick-and-bomb-held');
    await sleep(1200);
    const later = await shot(page, '6-bombing');
    await fingers.send('touchEnd', []);
    const dev = (p) => ({ x: Math.round(p.x * ratio), y: Math.round(p.y * ratio) });
    const r = Math.round(50 * ratio);
    const stickChange = difference(region(idle, dev(stick).x, dev(stick).y, r), region(held, dev(stick).x, dev(stick).y, r));
    const bombChange = difference(region(idle, dev(bomb).x, dev(bomb).y, r), region(held, dev(bomb).x, dev(bomb).y, r));
    check('the stick answers the finger', stickChange > 3, `mean change ${stickChange.toFixed(1)}`);
    check('the bomb button answers the finger', bombChange > 3, `mean change ${bombChange.toFixed(1)}`);
    check('the battle goes on (frames keep changing)', difference(centre(held, 300), centre(later, 300)) > 1);

    // ---- leaving and coming back: each leaves the battle waiting on its pause panel ----------
    await hideAndShow(page);
    const pausedOnReturn = await waitFor(page, () => paused(page), 2000);
    await sleep(1500);
    await shot(page, '7-back-from-hidden');
    check('a hidden tab comes back to the pause panel, which waits', pausedOnReturn && await paused(page));
    const pauseFaults = layoutFaults(await ui(page), LANDSCAPE, insets);
    check('pause panel on a touch screen: targets and text large enough, no key hints', pauseFaults.length === 0,
          pauseFaults.slice(0, 6).join('; '));
    await fingers.tap('Continue', 800);
    check('CONTINUE resumes the battle', !(await paused(page)));

    await page.setViewport(PORTRAIT);
    await sleep(1500);
    const underNote = await paused(page);
    await shot(page, '8-turned-upright');
    const frozenA = await shot(page);
    await sleep(800);
    const frozenB = await shot(page);
    await page.setViewport(LANDSCAPE);
    await sleep(1500);
    await shot(page, '9-sideways-again');
    check('turned upright, the battle pauses under the note and waits when turned back',
          underNote && await shown(page, 'turn') === false && await paused(page),
          `paused under the note ${underNote}, ${difference(centre(frozenA, 200), centre(frozenB, 200)).toFixed(2)} change while upright`);
    await fingers.tap('Continue', 800);

    // A lost WebGL context: the page says so, the game waits, and the picture comes back.
    const lost = await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      const ext = gl && gl.getExtension('WEBGL_lose_context');
      if (!ext) return false;
      window.__lose = ext;
      ext.loseContext();
      return true;
    });
    await sleep(1000);
    const noteShown = await page.evaluate(() => ({
      shown: getComputedStyle(document.getElementById('reset')).display !== 'none',
      text: document.getElementById('reset').textContent.trim(),
    }));
    await shot(page, '10-graphics-lost');
    await page.evaluate(() => window.__lose && window.__lose.restoreContext());
    await sleep(1500);
    await fingers.tapAt({ x: Math.round(W / 2), y: Math.round(H / 2) });
    await sleep(1500);
    const back = await shot(page, '11-graphics-back');
    const backView = stats(centre(back, 300));
    check('a lost context says "Graphics were reset — tap to continue" and the picture comes back',
          lost && noteShown.shown && noteShown.text === 'Graphics were reset — tap to continue' &&
          !(await shown(page, 'reset')) && backView.colours > 40 && backView.spread > 8,
          `note "${noteShown.text}", ${backView.colours} colours after`);
    check('the battle waits paused after the reset', await paused(page));

    // ---- an end panel and the replay of the battle: nosing down into the ground ---------------
    await fingers.tap('Continue', 800);
    const endPanel = async () => !!(await widget(page, 'WatchReplay'));
    let ended = false;
    // A full dive (the stick drawn down to its rim, which is nose down by default) takes
    // about a minute to reach the ground from the start height; climbing first, as the
    // other way did, left a dive from twice as high. Then the other way, should the stored
    // settings invert the stick.
    for (const way of [1, -1]) {
      const s0 = await widget(page, 'Joystick');
      if (!s0) break;
      const at = { x: Math.round(s0.x + s0.w / 2), y: Math.round(s0.y + s0.h / 2), id: 1 };
      await fingers.send('touchStart', [at]);
      await sleep(50);
      await fingers.send('touchMove', [{ ...at, y: at.y + way * Math.round(s0.h / 2) }]);
      ended = await waitFor(page, endPanel, 120000);
      await fingers.send('touchEnd', []);
      if (ended) break;
    }
    await sleep(1500);
    await shot(page, '11-end-panel');
    const endFaults = layoutFaults(await ui(page), LANDSCAPE, insets);
    check('an end panel on a touch screen: targets and text large enough, no key hints',
          ended && endFaults.length === 0, ended ? endFaults.slice(0, 6).join('; ') : 'no end panel came');
    if (ended) {
      await fingers.tap('WatchReplay', 3000);
      await shot(page, '11-replay');
      const replayUi = await ui(page);
      const replayFaults = layoutFaults(replayUi, LANDSCAPE, insets);
      check('the replay viewer on a touch screen: targets and text large enough, no key hints',
            replayUi.some((w) => w.name === 'ReplayExit') && replayFaults.length === 0, replayFaults.slice(0, 6).join('; '));
      await fingers.tap('ReplayExit', 1500);
      check('leaving the replay comes back to the end panel', await endPanel());
    }

    // ---- a reload: the switch shows the page's real state; progress kept ---------------------
    await page.reload({ waitUntil: 'load' });
    await running(page);
    await sleep(1500);
    await fingers.tap('TutorialOffer No', 500);
    await fingers.tap('Menu Settings', 900);
    const afterReload = await fsState();
    check('after a reload the fullscreen switch shows the page as it is', !afterReload.page && afterReload.toggle === false,
          `page ${afterReload.page}, switch ${afterReload.toggle}`);
    const idb = (fn, arg) => page.evaluate(new Function('arg', `return new Promise((resolve) => {
      const req = indexedDB.open(${JSON.stringify(dataDir)});
      req.onerror = () => resolve(null);
      req.onsuccess = () => { const db = req.result; (${fn})(db, arg, resolve); };
    });`), arg);
    const keysOf = ((db, arg, resolve) => {
      if (!db.objectStoreNames.contains('FILE_DATA')) { resolve([]); return; }
      const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => resolve(keys.result.map(String));
      keys.onerror = () => resolve([]);
    }).toString();
    const saved = (await idb(keysOf)) || [];
    check('progress kept in IndexedDB across a reload', saved.some((k) => k.endsWith('/fileData.json')),
          saved.map((k) => path.basename(k)).join(', '));

    // ---- installable, and a second start without the network ---------------------------------
    const installErrors = await cdp.send('Page.getInstallabilityErrors').then((r) => r.installabilityErrors, (e) => [{ errorId: String(e) }]);
    const manifest = await cdp.send('Page.getAppManifest').catch((e) => ({ errors: [{ message: String(e) }] }));
    check('Chromium finds the page installable (manifest without errors)',
          installErrors.length === 0 && (manifest.errors || []).length === 0 && /"display": ?"fullscreen"/.test(manifest.data || ''),
          installErrors.map((e) => e.errorId).concat((manifest.errors || []).map((e) => e.message)).join(', '));
    const controlled = await waitFor(page, () => page.evaluate(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller)), 15000);
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' }).catch(() => {});
    const offline = await running(page, 60000).then(() => true, () => false);
    await sleep(1500);
    const offlineShot = stats(centre(await shot(page, '12-offline-start'), 300));
    check('with the network off, a second visit starts the game', controlled && offline && offlineShot.colours > 20,
          `service worker ${controlled ? 'in control' : 'not in control'}, started ${offline}`);
    await page.setOfflineMode(false);

    // ---- a damaged record in the browser's storage is kept aside, and the game goes on -------
    // Off the game's page first, so that its own save on leaving cannot write over the damage.
    await page.goto(`${base}/manifest.webmanifest`, { waitUntil: 'load' });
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
    }).toString(), dataDir);
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    await running(page);
    await sleep(3000);
    const afterDamage = (await idb(keysOf)) || [];
    const menuAgain = stats(centre(await shot(page, '13-after-damaged-save'), 300));
    check('a damaged record is kept aside and the game starts',
          damaged && afterDamage.some((k) => /fileData\.json\.damaged-/.test(k)) && menuAgain.colours > 20,
          afterDamage.map((k) => path.basename(k)).join(', '));
    await page.close();

    // ---- no WebGL 2: the page's own words, no dialog, nothing downloaded ----------------------
    {
      const c = await browser.createBrowserContext();
      const requested = [];
      const noWebGL2 = () => {
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
        };
      };
      const p = await c.newPage();
      const l = [];
      p.on('dialog', (d) => { l.push('dialog: ' + d.message()); d.dismiss().catch(() => {}); });
      p.on('request', (q) => requested.push(q.url()));
      await p.evaluateOnNewDocument(noWebGL2);
      await p.setViewport(LANDSCAPE);
      await p.goto(url, { waitUntil: 'load' });
      await sleep(1500);
      const text = await p.evaluate(() => getComputedStyle(document.getElementById('failure')).display !== 'none' &&
                                          document.getElementById('failureText').textContent);
      await p.screenshot({ path: path.join(out, '14-no-webgl2.png') });
      check('without WebGL 2: the page says so, with no dialog and no download',
            text && /WebGL 2/.test(text) && !/OpenGL|LIBGL|--headless/.test(text) && !l.some((x) => /dialog/.test(x)) &&
            !requested.some((u) => /\.(wasm|data)$|index\.[0-9a-f]+\.js$/.test(u)),
            `"${(text || '').slice(0, 60)}…", ${requested.length} requests`);
      await c.close();
    }

    // ---- storage blocked: a notice once, no errors --------------------------------------------
    {
      const c = await browser.createBrowserContext();
      const blockStorage = () => {
        // As a browser with site data blocked answers: every open fails.
        IDBFactory.prototype.open = function () {
          const req = new EventTarget();
          Object.defineProperty(req, 'error', { value: new DOMException('The user denied permission to access the database.', 'UnknownError') });
          setTimeout(() => { const e = new Event('error'); if (req.onerror) req.onerror(e); req.dispatchEvent(e); }, 0);
          return req;
        };
      };
      const { page: p, log: l } = await openGame(c, url, LANDSCAPE, blockStorage);
      allLogs.push(l);
      const started = await running(p).then(() => true, () => false);
      await sleep(1500);
      const note = await p.evaluate(() => getComputedStyle(document.getElementById('notice')).display !== 'none' &&
                                          document.getElementById('notice').textContent);
      await p.screenshot({ path: path.join(out, '15-storage-blocked.png') });
      // A save, then hiding the page: neither may throw.
      const f = await Fingers.on(p);
      await f.tap('TutorialOffer No', 500);
      await hideAndShow(p);
      await sleep(500);
      const errors = scriptErrors(l);
      check('storage blocked: the menu says "Progress can\'t be saved in this browser window", with no errors',
            started && note === "Progress can't be saved in this browser window" && errors.length === 0,
            errors.slice(0, 2).join(' | ') || note);
      await c.close();
    }

    const errors = allLogs.flatMap(scriptErrors);
    check('no script errors', errors.length === 0, errors.slice(0, 3).join(' | '));
    fs.writeFileSync(path.join(out, 'console.txt'), allLogs.map((l) => l.join('\n')).join('\n----\n') + '\n');
  } finally {
    await browser.close();
    server.close();
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`browser check: ${results.length - failed} passed, ${failed} failed; screenshots in ${out}`);
  return failed ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => { console.error('browser check: ' + (e.stack || e)); process.exit(1); });
