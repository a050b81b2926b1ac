// The reader in headless Chromium: how long the page takes from navigation to its first
// frame (Vx.Cfg already in the browser's storage, so the intro picture is the first frame),
// how long an address that names a page takes to show it, and what an idle reader costs
// the page's main thread. Prints VXBENCH lines for run-all.
//
//   node --experimental-websocket bench/web-first-frame.mjs WEB_DIR [RUNS]
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';
import { launchChromium } from '../tests/browser/cdp.mjs';

const [webDir, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 7);
if (!existsSync(join(webDir, 'index.html'))) {
  console.error(`web-first-frame: ${webDir} is not built (make web)`);
  process.exit(1);
}
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((request, response) => {
  const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  if (pathname === '/blank.html') {
    response.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>blank</title>');
    return;
  }
  const path = normalize(join(webDir, pathname));
  if (!path.startsWith(normalize(webDir) + sep) || !existsSync(path)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
  response.end(readFileSync(path));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await launchChromium({ width: 800, height: 600 });
try {
  const page = await browser.newPage();
  await page.goto(`${origin}/blank.html`);
  await page.evaluate((key) => localStorage.setItem(key, '0,0,220'),
                      `vellaxo Vx.Cfg ${origin}/Vx%234.exe`);
  const firstFrames = [];
  for (let i = 0; i < runs; ++i) {
    await page.goto(`${origin}/index.html`);
    await page.waitFor('window.vellaxo && window.vellaxo.firstFrameMs !== null', { timeoutMs: 20000 });
    firstFrames.push(await page.evaluate('window.vellaxo.firstFrameMs'));
  }

  // An address that names a page: navigation to that page on screen, past the intro, its
  // colours faded in (the last frame before the screen stands still for a second); here the
  // last page of the longest article.
  const landings = [];
  for (let i = 0; i < runs; ++i) {
    await page.goto(`${origin}/index.html?page=CHARSET.TXT:63&width=80`);
    await page.waitFor("window.vellaxo && window.vellaxo.place && window.vellaxo.place.startsWith('CHARSET.TXT:')",
                       { timeoutMs: 30000 });
    for (let frames = -1; ;) {
      const now = await page.evaluate('window.vellaxo.frames');
      if (now === frames) break;
      frames = now;
      await sleep(1000);
    }
    landings.push(await page.evaluate('window.vellaxo.lastFrameMs'));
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

  console.log(`first frames, ms: ${firstFrames.map((v) => v.toFixed(0)).join(' ')}`);
  const sorted = [...firstFrames].sort((a, b) => a - b);
  console.log(`VXBENCH|web: page opened to its first frame, headless Chromium, ms|${median(firstFrames).toFixed(0)}|||< 1000 ms|median of ${runs} loads (${sorted[0].toFixed(0)}-${sorted[sorted.length - 1].toFixed(0)}), Vx.Cfg stored`);
  const landed = [...landings].sort((a, b) => a - b);
  console.log(`VXBENCH|web: address naming a page to that page shown, headless Chromium, ms|${median(landings).toFixed(0)}|||< 4000 ms|median of ${runs} loads (${landed[0].toFixed(0)}-${landed[landed.length - 1].toFixed(0)}) of ${lastPage}, its last page, to its last frame, Vx.Cfg stored`);
  console.log(`VXBENCH|web: idle page, music off, main thread busy, % of the time|${idlePercent.toFixed(2)}|||<= 1 %|Chromium TaskDuration over 5 s`);
} finally {
  await browser.stop();
  server.close();
}
