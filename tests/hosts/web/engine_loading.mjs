// How the page loads the engine's code (vellaxo.wasm), which it fetches from the start: a
// server that calls it application/wasm has it compiled as it arrives, one that does not
// has it compiled whole, and either way the reader starts with no error; when it is
// missing, the page says that the reader did not start, and nothing starts.
//
//   node --experimental-websocket engine_loading.mjs WEB_DIR
// Exit status 77 (skipped) when WEB_DIR has not been built (make web).
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from '../../browser/cdp.mjs';
import { serveFolder } from '../../browser/static_server.mjs';

const [webDir] = process.argv.slice(2);
if (!existsSync(join(webDir, 'index.html'))) {
  console.log(`skipped: ${webDir} is not built (make web)`);
  process.exit(77);
}
const scratch = mkdtempSync(join(tmpdir(), 'vx-engine-loading-'));
const withoutCode = join(scratch, 'without-code');
cpSync(webDir, withoutCode, { recursive: true });
rmSync(join(withoutCode, 'vellaxo.wasm'));

const cases = [
  { name: 'streamed', folder: webDir, types: {}, starts: true },
  { name: 'compiled whole', folder: webDir, types: { '.wasm': 'application/octet-stream' }, starts: true },
  { name: 'missing', folder: withoutCode, types: {}, starts: false },
];

// The engine has started once it shows anything: the first-run questions (no Vx.Cfg is
// stored in a new browser profile) or a frame.
const started = "window.vellaxo.text() !== '' || window.vellaxo.frames > 0";
const browser = await launchChromium({ width: 800, height: 600 });
try {
  for (const c of cases) {
    const server = await serveFolder(c.folder, { types: c.types });
    const tab = await browser.newPage({ width: 800, height: 600 });
    try {
      await tab.goto(server.url('index.html'));
      if (c.starts) {
        await tab.waitFor(`(${started}) || window.vellaxo.failed !== null`, { timeoutMs: 30000 });
        assert.equal(await tab.evaluate('window.vellaxo.failed'), null, c.name);
        await tab.waitFor(started, { timeoutMs: 30000 });
        assert.deepEqual(tab.problems, [], c.name);
      } else {
        await tab.waitFor('window.vellaxo.failed !== null', { timeoutMs: 30000 });
        const notice = await tab.evaluate("document.getElementById('notice').textContent");
        assert.match(notice, /^Az olvasó nem indult el: vellaxo\.wasm: 404/, c.name);
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal(await tab.evaluate(started), false, c.name);
        // The code's 404 is the one failed load.
        assert.deepEqual(tab.problems.filter((p) => !/404/.test(p.text)), [], c.name);
      }
    } finally {
      await tab.close();
      server.close();
    }
  }
  console.log(`engine loading: ${cases.length} cases: ok`);
} finally {
  await browser.stop();
  rmSync(scratch, { recursive: true, force: true });
}
