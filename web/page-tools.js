// What the browser check (web/check.js) and the page benchmarks (bench/web-page.js) share:
// the project's own server on a free port, Debian's chromium started the same way, the game's
// screen as it describes itself, and fingers on it.
'use strict';

const path = require('path');
const { spawn } = require('child_process');

const root = path.resolve(__dirname, '..');
const deps = process.env.WEB_DEPS || path.join(root, '.web-deps');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// scripts/web-serve.py on DIR; `encodings` ("br,gzip", "gzip", "none") picks which
// precompressed copies it may send.
function serve(dir, encodings) {
  return new Promise((resolve, reject) => {
    const env = { ...process.env };
    if (encodings) env.SKYRAIN_SERVE_ENCODINGS = encodings;
    const child = spawn('python3', [path.join(root, 'scripts', 'web-serve.py'), dir, '0'],
                        { stdio: ['ignore', 'pipe', 'inherit'], env });
    child.on('error', reject);
    child.stdout.once('data', (d) => {
      const m = /127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (!m) { reject(new Error('the server did not say its port: ' + d)); return; }
      resolve({ port: Number(m[1]), base: `http://127.0.0.1:${m[1]}`, close: () => child.kill() });
    });
  });
}

// SwiftShader for WebGL; none of the background traffic this machine's closed network
// refuses. Chromium's sandbox refuses to run as root; anyone else keeps it.
function launch(extraArgs = []) {
  const puppeteer = require(path.join(deps, 'node', 'node_modules', 'puppeteer-core'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--disable-dev-shm-usage', '--disable-background-networking', '--disable-component-update',
                '--no-first-run', '--disable-sync', ...extraArgs];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, args, protocolTimeout: 180000 });
}

// The game's screen (sr::UISystem::describe): every visible control and text.
const ui = (page) => page.evaluate(() => (window.Module && Module._skyrain_ui_json
  ? JSON.parse(Module.UTF8ToString(Module._skyrain_ui_json())) : []));
const widget = async (page, name) => (await ui(page)).find((w) => w.name === name);
const running = (page, ms = 90000) => page.waitForFunction(() => document.body.dataset.skyrain === 'running', { timeout: ms });

class Fingers {
  // `mouse`: a click stands in for each tap (a page without touch emulation).
  constructor(page, cdp, mouse = false) { this.page = page; this.cdp = cdp; this.mouse = mouse; }
  static async on(page, mouse = false) { return new Fingers(page, await page.target().createCDPSession(), mouse); }
  send(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i, radiusX: 6, radiusY: 6, force: 1 })) });
  }
  async tapAt(p) {
    if (this.mouse) { await this.page.mouse.click(p.x, p.y, { delay: 80 }); return; }
    await this.send('touchStart', [p]);
    await sleep(80);
    await this.send('touchEnd', []);
  }
  // Taps the middle of a widget; false when it is not on screen.
  async tap(name, wait = 700) {
    const w = await widget(this.page, name);
    if (!w) return false;
    await this.tapAt({ x: Math.round(w.x + w.w / 2), y: Math.round(w.y + w.h / 2) });
    await sleep(wait);
    return true;
  }
  // From the start menu into a battle.
  async intoBattle() {
    await this.tap('TutorialOffer No', 600);
    await this.tap('Menu Play', 1000);
    return this.tap('StartGame', 4500);
  }
}

module.exports = { root, deps, chromium, sleep, serve, launch, ui, widget, running, Fingers };
