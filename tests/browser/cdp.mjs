// A small Chrome DevTools Protocol driver for headless Chromium, for tests that load pages
// we build (the exported site, the reader in the browser). No npm: Node 20 run with
// `node --experimental-websocket` has a global WebSocket.
//
//   import { launchChromium } from './cdp.mjs';
//
//   const browser = await launchChromium({ width: 1280, height: 900 });
//   try {
//     const page = await browser.newPage();           // a fresh tab, attached
//     await page.goto('file:///tmp/site/index.html'); // resolves after the load event
//     const title = await page.evaluate('document.title');
//     const png = await page.screenshot();            // Buffer with a PNG of the viewport
//     page.problems;                                  // console errors, uncaught exceptions,
//                                                     // failed loads: [{ kind, text, url }]
//     await page.close();
//   } finally {
//     await browser.stop();                           // kills Chromium, removes its profile
//   }
//
// launchChromium(options)
//   chromium: the executable (default: $CHROMIUM, else Debian's /usr/lib/chromium/chromium,
//             else `chromium` on the PATH); width, height: the window size (default
//             1280 x 900); args: extra command-line switches; timeoutMs: how long to wait
//             for Chromium to come up (default 30 s).
//   Chromium runs headless, without sandbox (tests run as root in CI), GPU, QUIC, network
//   chatter or first-run pages, on a new temporary profile, with the DevTools port chosen
//   by Chromium and read back from the profile's DevToolsActivePort file.
// Browser
//   newPage({ width, height }): a new tab with its own CDP session (Page, Runtime, Log and
//   Network domains enabled, problems collected from the first request on).
//   send(method, params): a browser-level CDP command; on(event, fn): a browser-level event.
//   Every command fails after connection.commandTimeoutMs (60 s) without an answer.
//   stop(): closes the connection, kills the process group and removes the profile.
// Page
//   goto(url, { timeoutMs }): navigates and waits for the load event; throws on a
//   navigation error.
//   evaluate(expression | function, ...args): runs in the page, awaits promises, returns
//   the value as JSON (a function is called with the JSON-serialisable args); a thrown
//   exception becomes an Error here.
//   screenshot({ clip }): PNG Buffer of the viewport (or of clip {x, y, width, height}).
//   Keep windows and viewports at 200 x 150 or more: below some size headless Chromium
//   paints only once after a load, and a later screenshot never comes (the command then
//   fails after the command timeout).
//   waitFor(predicateExpression, { timeoutMs, intervalMs }): polls until truthy.
//   emulatePhone({ width, height, deviceScaleFactor }): a phone's viewport (default 360 x 800
//   CSS pixels, 2 device pixels each) with touch events.
//   touch(x0, y0, { to: [x1, y1], ms }): one finger down at (x0, y0), moved to `to` (default:
//   where it came down) and lifted after `ms` milliseconds (default 60): a tap, a swipe or
//   a long press.
//   send(method, params) / on(event, fn): CDP commands and events of this tab's session.
//   problems: what went wrong in the tab so far; clearProblems() empties the list.
//   close(): closes the tab.
// decodePng(buffer) -> { width, height, rgba }; comparePngs(actual, expected, { tolerance })
//   -> { width, height, differing, worst } (or { sizeMismatch, actual, expected }): for
//   golden-image checks without any package.

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

// Timers of the driver's own waits never keep Node alive once the test is done.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms).unref());

function chromiumPath(explicit) {
  if (explicit) return explicit;
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  if (existsSync('/usr/lib/chromium/chromium')) return '/usr/lib/chromium/chromium';
  return 'chromium';
}

// One WebSocket to the browser; commands carry ids, events are dispatched by name and by
// session (flat sessions: a tab's messages carry its sessionId).
class Connection {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.commandTimeoutMs = 60000;
    this.pending = new Map();
    this.listeners = new Map(); // key `${sessionId}|${method}` -> Set of handlers
    socket.addEventListener('message', (message) => this.#receive(message.data));
    socket.addEventListener('close', () => {
      for (const { reject, method } of this.pending.values())
        reject(new Error(`DevTools connection closed during ${method}`));
      this.pending.clear();
    });
  }

  static open(url) {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(url);
      socket.addEventListener('open', () => resolve(new Connection(socket)), { once: true });
      socket.addEventListener('error', () => reject(new Error(`cannot connect to ${url}`)), {
        once: true,
      });
    });
  }

  // A command unanswered for commandTimeoutMs rejects, so a stuck browser fails the test
  // instead of hanging it.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer within ${this.commandTimeoutMs} ms`));
      }, this.commandTimeoutMs);
      timer.unref();
      const settle = (fn) => (value) => {
        clearTimeout(timer);
        fn(value);
      };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject), method });
      this.socket.send(JSON.stringify(message));
    });
  }

  on(method, handler, sessionId = '') {
    const key = `${sessionId}|${method}`;
    if (!this.listeners.has(key)) this.listeners.set(key, new Set());
    this.listeners.get(key).add(handler);
    return () => this.listeners.get(key).delete(handler);
  }

  close() {
    this.socket.close();
  }

  #receive(data) {
    const message = JSON.parse(typeof data === 'string' ? data : data.toString());
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.error)
        waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    const handlers = this.listeners.get(`${message.sessionId ?? ''}|${message.method}`);
    if (handlers) for (const handler of [...handlers]) handler(message.params);
  }
}

class Page {
  constructor(connection, targetId, sessionId) {
    this.connection = connection;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.problems = [];
    this.failedRequests = new Map(); // requestId -> url
  }

  send(method, params = {}) {
    return this.connection.send(method, params, this.sessionId);
  }

  on(method, handler) {
    return this.connection.on(method, handler, this.sessionId);
  }

  clearProblems() {
    this.problems = [];
  }

  async init(width, height) {
    const urls = new Map();
    this.on('Runtime.consoleAPICalled', (event) => {
      if (event.type !== 'error' && event.type !== 'assert') return;
      const text = event.args.map((arg) => arg.value ?? arg.description ?? '').join(' ');
      this.problems.push({ kind: 'console', text, url: event.stackTrace?.callFrames[0]?.url });
    });
    this.on('Runtime.exceptionThrown', (event) => {
      const details = event.exceptionDetails;
      this.problems.push({
        kind: 'exception',
        text: details.exception?.description ?? details.text,
        url: details.url,
      });
    });
    this.on('Log.entryAdded', ({ entry }) => {
      if (entry.level === 'error') this.problems.push({ kind: 'log', text: entry.text, url: entry.url });
    });
    this.on('Network.requestWillBeSent', (event) => urls.set(event.requestId, event.request.url));
    this.on('Network.loadingFailed', (event) => {
      if (event.canceled) return;
      this.problems.push({
        kind: 'load',
        text: event.errorText,
        url: urls.get(event.requestId) ?? '',
      });
    });
    this.on('Network.responseReceived', (event) => {
      const status = event.response.status;
      if (status >= 400) this.problems.push({ kind: 'load', text: `HTTP ${status}`, url: event.response.url });
    });
    await Promise.all([
      this.send('Page.enable'),
      this.send('Runtime.enable'),
      this.send('Log.enable'),
      this.send('Network.enable'),
      this.send('Emulation.setDeviceMetricsOverride', {
        width,
        height,
        deviceScaleFactor: 1,
        mobile: false,
      }),
    ]);
  }

  async goto(url, { timeoutMs = 30000 } = {}) {
    let stopListening;
    const loaded = new Promise((resolve) => {
      stopListening = this.on('Page.loadEventFired', resolve);
    });
    try {
      const result = await this.send('Page.navigate', { url });
      if (result.errorText) throw new Error(`navigating to ${url}: ${result.errorText}`);
      await Promise.race([
        loaded,
        sleep(timeoutMs).then(() => {
          throw new Error(`no load event from ${url} within ${timeoutMs} ms`);
        }),
      ]);
    } finally {
      stopListening();
    }
  }

  async evaluate(code, ...args) {
    const expression =
      typeof code === 'function' ? `(${code.toString()})(...${JSON.stringify(args)})` : code;
    const result = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
      userGesture: true,
    });
    if (result.exceptionDetails) {
      const details = result.exceptionDetails;
      throw new Error(`in page: ${details.exception?.description ?? details.text}`);
    }
    return result.result.value;
  }

  async waitFor(predicate, { timeoutMs = 10000, intervalMs = 50 } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        if (await this.evaluate(predicate)) return;
      } catch (e) {
        // A page that is navigating has no context to evaluate in yet: ask again.
        if (!/navigated or closed|context was destroyed|Cannot find context/.test(e.message)) {
          throw e;
        }
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${predicate}`);
      await sleep(intervalMs);
    }
  }

  async emulatePhone({ width = 360, height = 800, deviceScaleFactor = 2 } = {}) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width,
      height,
      deviceScaleFactor,
      mobile: true,
    });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  async touch(x0, y0, { to = [x0, y0], ms = 60 } = {}) {
    const steps = 4;
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: x0, y: y0 }] });
    for (let i = 1; i <= steps; i++) {
      await sleep(ms / steps);
      const x = x0 + ((to[0] - x0) * i) / steps;
      const y = y0 + ((to[1] - y0) * i) / steps;
      if (to[0] !== x0 || to[1] !== y0) {
        await this.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
      }
    }
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async screenshot({ clip } = {}) {
    const params = { format: 'png' };
    if (clip) params.clip = { ...clip, scale: 1 };
    const { data } = await this.send('Page.captureScreenshot', params);
    return Buffer.from(data, 'base64');
  }

  async close() {
    await this.connection.send('Target.closeTarget', { targetId: this.targetId });
  }
}

class Browser {
  constructor(child, profile, connection, width, height) {
    this.child = child;
    this.profile = profile;
    this.connection = connection;
    this.width = width;
    this.height = height;
  }

  send(method, params = {}) {
    return this.connection.send(method, params);
  }

  on(method, handler) {
    return this.connection.on(method, handler);
  }

  async newPage({ width = this.width, height = this.height } = {}) {
    const { targetId } = await this.send('Target.createTarget', {
      url: 'about:blank',
      newWindow: true,
    });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this.connection, targetId, sessionId);
    await page.init(width, height);
    return page;
  }

  async stop() {
    try {
      await Promise.race([this.send('Browser.close'), sleep(2000)]);
    } catch {
      // Already gone: nothing to close.
    }
    this.connection.close();
    await stopProcess(this.child);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const killGroup = (signal) => {
    try {
      process.kill(-child.pid, signal); // Chromium's helpers share its process group
    } catch {
      // The group is already gone.
    }
  };
  killGroup('SIGTERM');
  if ((await Promise.race([exited.then(() => true), sleep(3000)])) !== true) {
    killGroup('SIGKILL');
    await exited;
  }
}

export async function launchChromium({
  chromium,
  width = 1280,
  height = 900,
  args = [],
  timeoutMs = 30000,
} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'vx-chromium-'));
  const child = spawn(
    chromiumPath(chromium),
    [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-extensions',
      '--mute-audio',
      '--hide-scrollbars',
      `--window-size=${width},${height}`,
      '--remote-debugging-port=0',
      `--user-data-dir=${profile}`,
      ...args,
      'about:blank',
    ],
    {
      detached: true,
      stdio: ['ignore', 'ignore', 'pipe'],
      // Its crash reports and caches go to the scratch profile too, never the user's home.
      env: {
        ...process.env,
        HOME: profile,
        XDG_CONFIG_HOME: join(profile, 'config'),
        XDG_CACHE_HOME: join(profile, 'cache'),
      },
    },
  );
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    if (stderr.length < 20000) stderr += chunk;
  });
  let spawnError = null;
  child.once('error', (error) => (spawnError = error));

  const portFile = join(profile, 'DevToolsActivePort');
  const deadline = Date.now() + timeoutMs;
  let endpoint = null;
  while (!endpoint) {
    if (spawnError || child.exitCode !== null || Date.now() > deadline) {
      await stopProcess(child);
      rmSync(profile, { recursive: true, force: true });
      const reason = spawnError ? spawnError.message : 'it did not open its DevTools port';
      throw new Error(`cannot start Chromium: ${reason}\n${stderr}`);
    }
    if (existsSync(portFile)) {
      const [port, path] = readFileSync(portFile, 'utf8').split('\n');
      if (port && path) endpoint = `ws://127.0.0.1:${port.trim()}${path.trim()}`;
    }
    if (!endpoint) await sleep(50);
  }
  try {
    const connection = await Connection.open(endpoint);
    return new Browser(child, profile, connection, width, height);
  } catch (error) {
    await stopProcess(child);
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
}

// Decodes an 8-bit, non-interlaced PNG (grey, grey+alpha, RGB or RGBA: what Chromium's
// screenshots and our goldens are) to { width, height, rgba }.
export function decodePng(png) {
  const signature = '89504e470d0a1a0a';
  if (png.subarray(0, 8).toString('hex') !== signature) throw new Error('not a PNG');
  let width = 0;
  let height = 0;
  let colourType = 0;
  const data = [];
  for (let at = 8; at + 8 <= png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || ![0, 2, 4, 6].includes(colourType))
        throw new Error('unsupported PNG: only 8-bit, non-interlaced, without palette');
    } else if (type === 'IDAT') data.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colourType];
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error('PNG data too short');
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = (line[i] + predictor) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const px = rows.subarray(i * channels, (i + 1) * channels);
    const grey = channels <= 2;
    rgba[i * 4] = px[0];
    rgba[i * 4 + 1] = grey ? px[0] : px[1];
    rgba[i * 4 + 2] = grey ? px[0] : px[2];
    rgba[i * 4 + 3] = channels === 2 ? px[1] : channels === 4 ? px[3] : 255;
  }
  return { width, height, rgba };
}

// Compares two PNGs (Buffers): { width, height, differing, worst }, where differing counts
// the pixels whose largest colour-channel difference exceeds `tolerance` and worst is the
// largest difference seen; images of different sizes give { sizeMismatch, actual, expected }.
export function comparePngs(actual, expected, { tolerance = 0 } = {}) {
  const x = decodePng(actual);
  const y = decodePng(expected);
  if (x.width !== y.width || x.height !== y.height)
    return { sizeMismatch: true, actual: [x.width, x.height], expected: [y.width, y.height] };
  let differing = 0;
  let worst = 0;
  for (let i = 0; i < x.rgba.length; i += 4) {
    let largest = 0;
    for (let c = 0; c < 3; c++) largest = Math.max(largest, Math.abs(x.rgba[i + c] - y.rgba[i + c]));
    if (largest > tolerance) differing++;
    worst = Math.max(worst, largest);
  }
  return { width: x.width, height: x.height, differing, worst };
}
