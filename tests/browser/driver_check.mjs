// Checks the browser driver itself on two small pages written here: loading, evaluation,
// problem collection (console error, exception, missing file) and a screenshot whose
// pixels are what the page painted.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { comparePngs, decodePng, launchChromium } from './cdp.mjs';

const dir = mkdtempSync(join(tmpdir(), 'vx-driver-'));
const browser = await launchChromium({ width: 320, height: 240 });
try {
  writeFileSync(
    join(dir, 'clean.html'),
    '<!doctype html><title>clean</title><style>html,body{margin:0;background:#0000ff}</style>',
  );
  writeFileSync(
    join(dir, 'faulty.html'),
    '<!doctype html><title>faulty</title><img src="missing.png">' +
      '<script>console.error("said aloud"); throw new Error("thrown");</script>',
  );
  const page = await browser.newPage();

  await page.goto(pathToFileURL(join(dir, 'clean.html')).href);
  assert.equal(await page.evaluate('document.title'), 'clean');
  assert.equal(await page.evaluate((a, b) => a + b, 2, 3), 5);
  await assert.rejects(page.evaluate('undefinedName.x'), /in page/);
  assert.deepEqual(page.problems, []);

  const blue = await page.screenshot();
  assert.deepEqual([...decodePng(blue).rgba.subarray(0, 4)], [0, 0, 255, 255]);
  await page.evaluate(() => (document.documentElement.style.background = '#ff0000'));
  const red = await page.screenshot();
  assert.deepEqual(comparePngs(blue, blue), {
    width: 320,
    height: 240,
    differing: 0,
    worst: 0,
  });
  assert.deepEqual(comparePngs(red, blue, { tolerance: 8 }), {
    width: 320,
    height: 240,
    differing: 320 * 240,
    worst: 255,
  });

  await page.goto(pathToFileURL(join(dir, 'faulty.html')).href);
  const kinds = page.problems.map((p) => p.kind).sort();
  assert.ok(kinds.includes('console'), JSON.stringify(page.problems));
  assert.ok(kinds.includes('exception'), JSON.stringify(page.problems));
  assert.ok(
    page.problems.some((p) => p.kind === 'load' && p.url.endsWith('missing.png')),
    JSON.stringify(page.problems),
  );
  await page.close();
  console.log('browser driver: ok');
} finally {
  await browser.stop();
  rmSync(dir, { recursive: true, force: true });
}
