// The reader in the browser loads only containers of its own site: the `issue` parameter may
// be a relative path (or an address of the same origin), never another site, a data: or a
// blob: address. What it refuses, or what fails to load, is said on the page, with no
// request sent elsewhere and no uncaught error; so is the cause of a damaged issue's ending,
// beside the issue's own "File error.".
//
//   node --experimental-websocket issue_parameter.mjs WEB_DIR
// Exit status 77 (skipped) when WEB_DIR has not been built (make web).
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium } from '../../browser/cdp.mjs';
import { serveFolder } from '../../browser/static_server.mjs';

const [webDir] = process.argv.slice(2);
if (!existsSync(join(webDir, 'index.html'))) {
  console.log(`skipped: ${webDir} is not built (make web)`);
  process.exit(77);
}
// A second copy of the container in a subfolder, to be named by a relative path.
mkdirSync(join(webDir, 'other'), { recursive: true });
copyFileSync(join(webDir, 'Vx#4.exe'), join(webDir, 'other', 'Vx#4.exe'));
// A damaged copy: the name of its member VX.PIC changed, so that the reader ends at start.
const damaged = readFileSync(join(webDir, 'Vx#4.exe'));
damaged[damaged.indexOf('VX.PIC') + 5] = 'X'.charCodeAt(0);
mkdirSync(join(webDir, 'damaged'), { recursive: true });
writeFileSync(join(webDir, 'damaged', 'Vx#4.exe'), damaged);

const server = await serveFolder(webDir);
const page = server.url('index.html');
const origin = new URL(page).origin;
const elsewhere = 'http://127.0.0.2:9/Vx%234.exe';

const cases = [
  { issue: null, loads: true },
  { issue: 'other/Vx%234.exe', loads: true },
  { issue: new URL('other/Vx%234.exe', page).href, loads: true },
  { issue: elsewhere, loads: false },
  { issue: '//127.0.0.2:9/Vx%234.exe', loads: false },
  { issue: '/\\127.0.0.2:9/Vx%234.exe', loads: false },
  { issue: 'data:application/octet-stream;base64,TVo=', loads: false },
  { issue: 'blob:' + origin + '/00000000-0000-0000-0000-000000000000', loads: false },
  { issue: 'javascript:alert(1)', loads: false },
  { issue: 'missing/Vx%234.exe', loads: false, message: '404' },
  { issue: 'damaged/Vx%234.exe', loads: true, cause: 'Vx#4.exe: missing member VX.PIC' },
];

const browser = await launchChromium({ width: 800, height: 600 });
try {
  for (const c of cases) {
    const tab = await browser.newPage({ width: 800, height: 600 });
    const requested = [];
    tab.on('Network.requestWillBeSent', (e) => requested.push(e.request.url));
    const address = c.issue === null ? page : page + '?issue=' + encodeURIComponent(c.issue);
    await tab.goto(address);
    const what = `issue=${c.issue}`;
    // The engine has started once it shows anything: the first-run questions (no Vx.Cfg is
    // stored for a new issue address) or a frame.
    const started = "window.vellaxo.text() !== '' || window.vellaxo.frames > 0";
    if (c.loads) {
      await tab.waitFor(started, { timeoutMs: 30000 });
      assert.equal(await tab.evaluate('window.vellaxo.issueError'), null, what);
      if (c.cause) {
        // The first-run questions, answered (no music, the fastest machine); then the start-up
        // meets the damage.
        for (const digit of ['0', '8']) {
          await tab.send('Input.dispatchKeyEvent', { type: 'keyDown', key: digit, code: 'Digit' + digit, text: digit });
          await tab.send('Input.dispatchKeyEvent', { type: 'keyUp', key: digit, code: 'Digit' + digit });
        }
        await tab.waitFor('window.vellaxo.ended', { timeoutMs: 30000 });
        assert.ok((await tab.evaluate('window.vellaxo.text()')).includes('File error.'), what);
        const notice = await tab.evaluate("document.getElementById('notice').textContent");
        assert.ok(notice.includes(c.cause), `${what}: ${notice}`);
      }
    } else {
      await tab.waitFor('window.vellaxo.issueError !== null', { timeoutMs: 30000 });
      const notice = await tab.evaluate("document.getElementById('notice').textContent");
      assert.match(notice, /^Nem sikerült betölteni a lapszámot /, what);
      if (c.message) {
        assert.ok(notice.includes(c.message), `${what}: ${notice}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await tab.evaluate(started), false, what);
    }
    for (const url of requested) {
      // The page's own empty icon is the one address of no site.
      assert.ok(url.startsWith(origin + '/') || url === 'data:,', `${what}: a request to ${url}`);
    }
    // The 404 of a missing container is the one failed load expected; nothing else.
    const problems = tab.problems.filter((p) => !(c.message === '404' && /404/.test(p.text)));
    assert.deepEqual(problems, [], what);
    await tab.close();
  }
  console.log(`issue parameter: ${cases.length} addresses: ok`);
} finally {
  await browser.stop();
  await server.close();
}
