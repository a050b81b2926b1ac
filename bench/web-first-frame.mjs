// The reader in headless Chromium: how long the page takes from navigation to its first
// frame (Vx.Cfg already in the browser's storage, so the intro picture is the first frame),
// how long an address that names a page takes to show it, against following the link to
// that article inside the reader (click to the page standing still), and what an idle
// reader costs the page's main thread. Prints VXBENCH lines for run-all.
//
//   node --experimental-websocket bench/web-first-frame.mjs WEB_DIR [RUNS] [REFERENCE_WEB_DIR]
//
// With a reference (another build of the page, say main's, from its own origin), each round
// loads both, in turns, and the page's medians are also given against the reference's:
// figures taken side by side on a machine whose load changes.
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { loadavg } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { launchChromium } from '../tests/browser/cdp.mjs';

const [webDir, runsArg, referenceDir] = process.argv.slice(2);
const runs = Number(runsArg ?? 7);
for (const dir of referenceDir ? [webDir, referenceDir] : [webDir]) {
  if (!existsSync(join(dir, 'index.html'))) {
    console.error(`web-first-frame: ${dir} is not built (make web)`);
    process.exit(1);
  }
}
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const servers = [];
async function serve(dir) {
  const server = createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (pathname === '/blank.html') {
      response.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>blank</title>');
      return;
    }
    const path = normalize(join(dir, pathname));
    if (!path.startsWith(normalize(dir) + sep) || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
    response.end(readFileSync(path));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  servers.push(server);
  return `http://127.0.0.1:${server.address().port}`;
}
const origin = await serve(webDir);
const contenders = [origin, ...(referenceDir ? [await serve(referenceDir)] : [])];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `${sorted[0].toFixed(0)}-${sorted[sorted.length - 1].toFixed(0)}`;
};
const loadAtStart = loadavg().map((v) => v.toFixed(2)).join(' ');

const browser = await launchChromium({ width: 800, height: 600 });
try {
  let page = await browser.newPage();
  for (const at of contenders) {
    await page.goto(`${at}/blank.html`);
    await page.evaluate((key) => localStorage.setItem(key, '0,0,220'), `vellaxo Vx.Cfg ${at}/Vx%234.exe`);
  }
  // One load of each contender per round, the order turned every round.
  async function rounds(measure) {
    const figures = contenders.map(() => []);
    for (let i = 0; i < runs; ++i) {
      for (let k = 0; k < contenders.length; ++k) {
        const c = i % 2 === 0 ? k : contenders.length - 1 - k;
        figures[c].push(await measure(contenders[c]));
      }
    }
    return figures;
  }

  const firstFrames = await rounds(async (at) => {
    await page.goto(`${at}/index.html`);
    await page.waitFor('window.vellaxo && window.vellaxo.firstFrameMs !== null', { timeoutMs: 20000 });
    return page.evaluate('window.vellaxo.firstFrameMs');
  });

  // The last frame before the screen stands still for a second, on the page's clock.
  async function stillFrameMs() {
    for (let frames = -1; ;) {
      const now = await page.evaluate('window.vellaxo.frames');
      if (now === frames) break;
      frames = now;
      await sleep(1000);
    }
    return page.evaluate('window.vellaxo.lastFrameMs');
  }
  // An address that names a page: navigation to that page on screen, past the intro, its
  // colours faded in; here the last page of the longest article.
  async function land(at) {
    await page.goto(`${at}/index.html?page=CHARSET.TXT:63&width=80`);
    await page.waitFor("window.vellaxo && window.vellaxo.place && window.vellaxo.place.startsWith('CHARSET.TXT:')",
                       { timeoutMs: 30000 });
    return stillFrameMs();
  }
  const landings = await rounds(land);
  // The anchor: the same article's link followed inside the reader, from the contents (the
  // intro passed by a click), the page's mousedown to the article's page standing still.
  async function click(x, y) {
    const r = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return { x: b.x, y: b.y, w: b.width, h: b.height };
    });
    const at = { x: r.x + (x * r.w) / 640, y: r.y + (y * r.h) / 480 };
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at });
    await page.send('Input.dispatchMouseEvent',
                    { type: 'mousePressed', ...at, button: 'left', buttons: 1, clickCount: 1 });
    await page.send('Input.dispatchMouseEvent',
                    { type: 'mouseReleased', ...at, button: 'left', buttons: 0, clickCount: 1 });
  }
  async function follow(at) {
    await page.goto(`${at}/index.html`);
    await page.waitFor('window.vellaxo && window.vellaxo.frames > 0', { timeoutMs: 20000 });
    await stillFrameMs();
    await click(320, 10);  // the intro, passed in the title band
    await page.waitFor("window.vellaxo.place === 'TARTALOM.TXT:1'", { timeoutMs: 20000 });
    await stillFrameMs();
    await page.evaluate(() => {
      window.vxClickMs = null;
      document.addEventListener('mousedown', (e) => { window.vxClickMs = e.timeStamp; },
                                { capture: true, once: true });
    });
    await click(90, 343);  // "The character layout, glyph by glyph"
    await page.waitFor("window.vellaxo.place === 'CHARSET.TXT:1'", { timeoutMs: 20000 });
    return (await stillFrameMs()) - (await page.evaluate('window.vxClickMs'));
  }
  const follows = await rounds(follow);
  // The idle page starts from the page's own landing; when a reference was loaded too, in a
  // tab of its own (the tab that had loaded both origins showed 1-2.5 % task time here,
  // against 0.1 % in a fresh one).
  if (referenceDir) {
    await page.close();
    page = await browser.newPage();
    await land(origin);
  }
  const lastPage = await page.evaluate('window.vellaxo.place');

  // Idle: the contents page shown, music off, nothing moving. Main-thread task time over
  // a few seconds, as a share of the time.
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 400, y: 70 });
  await page.send('Input.dispatchMouseEvent',
                  { type: 'mousePressed', x: 400, y: 70, button: 'left', buttons: 1, clickCount: 1 });
  await page.send('Input.dispatchMouseEvent',
                  { type: 'mouseReleased', x: 400, y: 70, button: 'left', buttons: 0, clickCount: 1 });
  await sleep(4000);
  await page.send('Performance.enable');
  const taskSeconds = async () =>
    (await page.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await taskSeconds();
  const start = Date.now();
  await sleep(5000);
  const idlePercent = ((await taskSeconds()) - before) / ((Date.now() - start) / 1000) * 100;

  const loadAtEnd = loadavg().map((v) => v.toFixed(2)).join(' ');
  console.log(`load average (1, 5, 15 min) ${loadAtStart} at the start, ${loadAtEnd} at the end`);
  console.log(`first frames, ms: ${firstFrames[0].map((v) => v.toFixed(0)).join(' ')}`);
  console.log(`landings, ms: ${landings[0].map((v) => v.toFixed(0)).join(' ')}`);
  console.log(`links followed, ms: ${follows[0].map((v) => v.toFixed(0)).join(' ')}`);
  if (referenceDir) {
    console.log(`reference first frames, ms: ${firstFrames[1].map((v) => v.toFixed(0)).join(' ')}`);
    console.log(`reference landings, ms: ${landings[1].map((v) => v.toFixed(0)).join(' ')}`);
    console.log(`reference links followed, ms: ${follows[1].map((v) => v.toFixed(0)).join(' ')}`);
    // The time's share of the reference's, round by round: the median and the range.
    for (const [what, figures] of [['first frame', firstFrames], ['address to its page', landings],
                                   ['link followed', follows]]) {
      const ratios = figures[0].map((v, i) => v / figures[1][i]).sort((a, b) => a - b);
      console.log(`${what}: median ${median(figures[0]).toFixed(0)} ms (${range(figures[0])}) against the ` +
                  `reference's ${median(figures[1]).toFixed(0)} ms (${range(figures[1])}); the time ` +
                  `${median(ratios).toFixed(2)}x the reference's (${ratios[0].toFixed(2)}-` +
                  `${ratios[ratios.length - 1].toFixed(2)}x over the rounds)`);
    }
  }
  console.log(`VXBENCH|web: page opened to its first frame, headless Chromium, ms|${median(firstFrames[0]).toFixed(0)}|||< 300 ms|median of ${runs} loads (${range(firstFrames[0])}), Vx.Cfg stored`);
  // The address's time over the link's, round by round.
  const overLink = landings[0].map((v, i) => v / follows[0][i]).sort((a, b) => a - b);
  console.log(`VXBENCH|web: address naming a page to that page shown, headless Chromium, ms|${median(landings[0]).toFixed(0)}|${median(follows[0]).toFixed(0)} (the link followed)|${median(overLink).toFixed(2)}x (${overLink[0].toFixed(2)}-${overLink[overLink.length - 1].toFixed(2)}x), ours over the anchor's|< 1500 ms|median of ${runs} loads (${range(landings[0])}) of ${lastPage}, its last page, to its last frame, Vx.Cfg stored; the link to the article followed inside the reader, click to its first page standing still: ${median(follows[0]).toFixed(0)} ms (${range(follows[0])})`);
  console.log(`VXBENCH|web: idle page, music off, main thread busy, % of the time|${idlePercent.toFixed(2)}|||<= 1 %|Chromium TaskDuration over 5 s`);
} finally {
  await browser.stop();
  for (const server of servers) server.close();
}
