// The reader in headless Chromium, driven as a user drives it: the first-run dialog answered
// by keys (drawn in the VGA text font), the intro passed by a click, a contents link
// followed, pages turned by the panel's button, the page keys and the wheel, back, the
// colour scheme changed and kept over a reload, quit, and a second visit that finds its
// Vx.Cfg in the browser's storage, a picture told by its name, an address that lands on a
// page (the intro passed unseen) and follows the pages turned. The canvas must show the
// very pixels of the desktop's golden frames: the same engine, the same frames; the live
// region holds the text of the page on screen. Then from disk (file://) on a phone of
// 360 x 800 with touch: the setup answered by taps, the first frame, ten links each opened
// by its first tap, the page buttons tapped right after a link, a swipe turning the page
// and a long press doing nothing; and an address the disk cannot serve says how to serve
// the folder.
//
//   node --experimental-websocket reader_in_browser.mjs WEB_DIR GOLDEN_DIR
// Exit status 77 (skipped) when WEB_DIR has not been built (make web).
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { comparePngs, decodePng, launchChromium } from '../../browser/cdp.mjs';
import { serveFolder } from '../../browser/static_server.mjs';

const [webDir, goldenDir] = process.argv.slice(2);
if (!existsSync(join(webDir, 'index.html'))) {
  console.log(`skipped: ${webDir} is not built (make web)`);
  process.exit(77);
}

const server = await serveFolder(webDir);
const url = server.url('index.html');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The 640 x 480 screen stands at (80, 60) in an 800 x 600 page, one pixel per pixel.
const kLeft = 80;
const kTop = 60;

const browser = await launchChromium({ width: 800, height: 600 });
try {
  const page = await browser.newPage({ width: 800, height: 600 });
  const state = () => page.evaluate('({ ...window.vellaxo, text: window.vellaxo.text() })');
  const key = async (keyName, code, text) => {
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: keyName, code, text });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: keyName, code });
  };
  const click = async (x, y) => {
    const at = { x: kLeft + x, y: kTop + y };
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at });
    await page.send('Input.dispatchMouseEvent',
                    { type: 'mousePressed', ...at, button: 'left', buttons: 1, clickCount: 1 });
    await page.send('Input.dispatchMouseEvent',
                    { type: 'mouseReleased', ...at, button: 'left', buttons: 0, clickCount: 1 });
  };
  // Waits until no frame has come for a while: fades and wipes are over.
  const settle = async () => {
    let last = -1;
    for (;;) {
      const frames = await page.evaluate('window.vellaxo.frames');
      if (frames === last) return;
      last = frames;
      await sleep(600);
    }
  };
  const canvasPng = async () =>
    Buffer.from((await page.evaluate("document.getElementById('screen').toDataURL()")).split(',')[1], 'base64');
  // A mismatch leaves the canvas as golden-actual/NAME-BROWSER.png beside the web folder.
  const expectGolden = async (name) => {
    const actual = await canvasPng();
    const result = comparePngs(actual, readFileSync(join(goldenDir, `${name}.png`)));
    if (result.sizeMismatch || result.differing !== 0) {
      const dir = join(webDir, '..', 'golden-actual');
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, `${name}-BROWSER.png`), actual);
    }
    assert.equal(result.sizeMismatch, undefined, `${name}: ${JSON.stringify(result)}`);
    assert.equal(result.differing, 0, `${name}: ${result.differing} pixels differ`);
  };

  // Pixels of the canvas that differ from a PNG: in all, and above the panel (rows < 400).
  const differingIn = async (png) => {
    const a = decodePng(await canvasPng());
    const b = decodePng(png);
    assert.deepEqual([a.width, a.height], [b.width, b.height]);
    let total = 0;
    let above = 0;
    for (let i = 0; i < a.rgba.length; i += 4) {
      if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) {
        ++total;
        if (i / 4 / a.width < 400) ++above;
      }
    }
    return { total, above };
  };

  // First visit: the setup dialog in the canvas, answered by keys.
  await page.goto(url);
  await page.waitFor("window.vellaxo && window.vellaxo.text().includes('A helyes v')", { timeoutMs: 20000 });
  // The setup's text is told once, in the live region, and a skip link leads to it.
  const told = await page.evaluate(() => ({
    canvas: document.getElementById('screen').getAttribute('aria-label'),
    live: document.getElementById('page-text').textContent.includes('A helyes v'),
    skip: document.querySelector('a.skip').getAttribute('href'),
  }));
  assert.deepEqual(told, { canvas: 'Vellaxo #4', live: true, skip: '#page-text' });
  assert.equal((await state()).graphics, false);
  // In the VGA text font, as the desktop's window draws it (the golden has the cursor
  // hidden); the cursor blinks in one cell.
  const dialog = decodePng(readFileSync(join(goldenDir, 'setup-dialog.png')));
  const cursorSeen = new Set();
  for (let i = 0; i < 20 && cursorSeen.size < 2; ++i) {
    const shown = decodePng(await canvasPng());
    assert.deepEqual([shown.width, shown.height], [dialog.width, dialog.height]);
    const cells = new Set();
    for (let p = 0; p < shown.rgba.length; p += 4) {
      if ([0, 1, 2].some((c) => shown.rgba[p + c] !== dialog.rgba[p + c])) {
        const x = (p / 4) % shown.width;
        const y = Math.floor(p / 4 / shown.width);
        cells.add(`${Math.floor(y / 16)},${Math.floor(x / 8)}`);
      }
    }
    assert.ok(cells.size <= 1, `the dialog differs from setup-dialog.png in ${[...cells].join(' ')}`);
    cursorSeen.add(cells.size);
    await sleep(100);
  }
  assert.equal(cursorSeen.size, 2, 'the cursor does not blink');
  await key('0', 'Digit0', '0');  // no music
  await page.waitFor("window.vellaxo.text().includes('Sebess')");
  await key('8', 'Digit8', '8');  // the fastest machine: 220

  // The intro picture, passed by a click in the title band (no link line lights up).
  await page.waitFor('window.vellaxo.graphics && window.vellaxo.frames > 0', { timeoutMs: 20000 });
  await settle();
  await click(320, 10);
  await sleep(300);
  await settle();
  await expectGolden('contents');
  const contents = await canvasPng();
  // The live region holds the page's text as the reader laid it out, headed by its title.
  const liveText = () => page.evaluate("document.getElementById('page-text').textContent");
  let spoken = await liveText();
  assert.match(spoken, /^Vellaxo #4 - Tartalomjegyzék és hírek – 1\. oldal\n/);
  assert.match(spoken, /\n +VELLAXO #4 - TARTALOM\n/);

  // Backspace stands for the back button, which is disabled while there is nothing to go
  // back to: nothing happens.
  await key('Backspace', 'Backspace');
  await sleep(300);
  await settle();
  await expectGolden('contents');

  // A contents link, then the next page by its button; the page keys and the wheel turn the
  // pages as the buttons do; Backspace goes back to the contents.
  await click(90, 343);  // "The character layout, glyph by glyph", many pages long
  await sleep(300);
  await settle();
  const article = await canvasPng();
  assert.notEqual(comparePngs(article, contents).differing, 0, 'the link opened nothing');
  await click(88, 455);  // next page
  await sleep(300);
  await settle();
  const second = await canvasPng();
  assert.notEqual(comparePngs(second, article).differing, 0, 'no page turned');
  spoken = await liveText();
  assert.match(spoken, /^The character layout, glyph by glyph – 2\. oldal\n/);
  const wheel = (deltaY) =>
    page.send('Input.dispatchMouseEvent',
              { type: 'mouseWheel', x: kLeft + 320, y: kTop + 200, deltaX: 0, deltaY });
  for (const [what, act, shows] of [
    ['PgUp', () => key('PageUp', 'PageUp'), article],
    ['PgDn', () => key('PageDown', 'PageDown'), second],
    ['the wheel up', () => wheel(-100), article],
    ['Space', () => key(' ', 'Space', ' '), second],
    ['the wheel up again', () => wheel(-100), article],
    ['the wheel down', () => wheel(100), second],
  ]) {
    await act();
    await sleep(300);
    await settle();
    assert.equal((await differingIn(shows)).above, 0, `${what} showed another page`);
  }
  await key('Backspace', 'Backspace');
  await sleep(300);
  await settle();
  // The contents as they were, at their page; only the back button differs, now enabled.
  const back = await differingIn(readFileSync(join(goldenDir, 'contents.png')));
  assert.equal(back.above, 0, 'title or text differ after back');
  assert.ok(back.total > 0 && back.total < 2500, `back: ${back.total} pixels differ`);

  // A program link cannot run here: its path shows for a moment, then the page is back.
  await click(420, 103);  // "Run the HELLO program"
  await page.waitFor("document.getElementById('notice').textContent.startsWith('HELLO')");
  await page.waitFor("document.getElementById('notice').hidden", { timeoutMs: 10000 });
  await settle();
  // The pointer leaves the line, so that it no longer lights up.
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: kLeft + 320, y: kTop + 10 });
  await sleep(300);
  await settle();
  assert.equal((await differingIn(readFileSync(join(goldenDir, 'contents.png')))).above, 0);

  // A picture shown is told by its name and the words of the link that led to it.
  await click(420, 87);  // "The intro picture again"
  await page.waitFor("document.getElementById('page-text').textContent.startsWith('Kép: BEGIN.LBM')");
  assert.equal(await liveText(), 'Kép: BEGIN.LBM\nThe intro picture again');
  await settle();
  await click(320, 10);
  await sleep(300);
  await settle();
  assert.match(await liveText(), /^Vellaxo #4 - Tartalomjegyzék és hírek – 1\. oldal\n/);

  // The scheme button: the new scheme is in the storage at once, and a reload (which gives
  // the reader no ending) starts with it.
  const stored = () => page.evaluate(() => {
    const k = Object.keys(localStorage).find((name) => name.startsWith('vellaxo Vx.Cfg '));
    return k === undefined ? null : localStorage.getItem(k);
  });
  assert.equal(await stored(), '0,0,220');
  await click(204, 455);  // colour scheme
  for (let i = 0; i < 100 && (await stored()) !== '1,0,220'; ++i) await sleep(50);
  assert.equal(await stored(), '1,0,220', 'the new scheme is not stored');
  await page.goto(url);
  await page.waitFor('window.vellaxo.graphics && window.vellaxo.frames > 0', { timeoutMs: 20000 });
  await settle();
  await click(320, 10);
  await sleep(300);
  await settle();
  assert.equal(await stored(), '1,0,220');
  assert.ok((await differingIn(contents)).above > 0, 'the reload forgot the scheme');

  // Esc ends the reader as its quit button does: the goodbye in the text screen.
  await key('Escape', 'Escape');
  await page.waitFor('window.vellaxo.ended', { timeoutMs: 20000 });
  let s = await state();
  assert.equal(s.exitStatus, 0);
  assert.equal(s.graphics, false);
  assert.match(s.text, /\S/);
  assert.equal(await stored(), '1,0,220');


  // Second visit: Vx.Cfg was kept, so the intro comes at once, and with music configured
  // the sound runs at the timer's rate.
  await page.evaluate(() => {
    for (const k of Object.keys(localStorage)) {
      if (k.startsWith('vellaxo Vx.Cfg ')) localStorage.setItem(k, '0,1,220');
    }
  });
  await page.goto(url);
  await page.waitFor('window.vellaxo.graphics && window.vellaxo.frames > 0', { timeoutMs: 20000 });
  s = await state();
  assert.equal(s.text.trim(), '', 'the setup dialog came again');
  await page.waitFor('window.vellaxo.audioRate > 0');
  assert.equal((await state()).audioRate, 22096);
  // Esc is the quit button, as on the desktop: past the intro, where the panel is.
  await settle();
  await click(320, 10);
  await sleep(300);
  await settle();
  await key('Escape', 'Escape');
  await page.waitFor('window.vellaxo.ended', { timeoutMs: 20000 });

  // A tab that shows the setup dialog and is left keeps what another tab stored meanwhile.
  await page.evaluate(() => localStorage.clear());
  await page.goto(url);
  await page.waitFor("window.vellaxo.text().includes('A helyes v')", { timeoutMs: 20000 });
  await page.evaluate(() => {
    localStorage.setItem('vellaxo Vx.Cfg ' + new URL('Vx%234.exe', location.href).href, '0,0,220');
  });
  await page.goto(url);
  assert.equal(await stored(), '0,0,220');
  await page.waitFor('window.vellaxo.graphics', { timeoutMs: 20000 });  // no setup this time

  // An address that names an article opens it after the intro, with the contents behind
  // the back button, as the "read it live" links of an exported site do.
  await page.goto(`${url}?article=CHARSET.TXT&width=80&title=The%20character%20layout`);
  await page.waitFor('window.vellaxo.graphics && window.vellaxo.frames > 0', { timeoutMs: 20000 });
  await settle();
  await click(320, 10);
  await sleep(300);
  await settle();
  assert.ok((await differingIn(readFileSync(join(goldenDir, 'contents.png')))).above > 0);
  await click(148, 455);  // back
  await sleep(300);
  await settle();
  assert.equal((await differingIn(readFileSync(join(goldenDir, 'contents.png')))).above, 0);

  // An address that names a page lands on it: the setup answered by the address, the intro
  // passed by itself, the contents behind the back button; the address keeps naming the page
  // on screen.
  await page.evaluate(() => localStorage.clear());
  await page.goto(`${url}?page=CHARSET.TXT:3&width=80&title=The%20character%20layout%2C%20glyph%20by%20glyph&music=0&speed=8`);
  await page.waitFor(
    "document.getElementById('page-text').textContent.startsWith('The character layout, glyph by glyph – 3. oldal')",
    { timeoutMs: 30000 });
  await page.waitFor("new URLSearchParams(location.search).get('page') === 'CHARSET.TXT:3'");
  assert.equal(await stored(), '0,0,220');
  await settle();
  // The intro passed unseen: no frame of the issue came before the page was shown, and
  // those after it are the page's own fade-in alone (64 colour loads, one frame each at
  // most; the intro's three fades gave about 190).
  const landing = await page.evaluate('({ ...window.vellaxo })');
  assert.ok(landing.firstFrameMs >= landing.placeMs,
            `a frame before the page: ${landing.firstFrameMs} ms, the page at ${landing.placeMs} ms`);
  assert.ok(landing.frames > 0 && landing.frames <= 70, `${landing.frames} frames to the page`);
  await key('PageUp', 'PageUp');
  await page.waitFor("new URLSearchParams(location.search).get('page') === 'CHARSET.TXT:2'");
  await settle();
  assert.equal((await differingIn(second)).above, 0, 'the page before the linked one differs');
  await click(148, 455);  // back
  await page.waitFor("new URLSearchParams(location.search).get('page') === 'TARTALOM.TXT:1'");

  assert.deepEqual(page.problems.filter((p) => p.kind !== 'log'), []);
  await page.close();
  await fromDiskOnAPhone(browser);
  console.log('ok');
} finally {
  await browser.stop();
  server.close();
}

// The folder opened from disk on a phone: everything comes in scripts, the setup is answered
// by tapping its lines, a tap opens the link tapped at once, a swipe turns the page and a
// long press does nothing.
async function fromDiskOnAPhone(browser) {
  const page = await browser.newPage({ width: 800, height: 600 });
  await page.emulatePhone({ width: 360, height: 800, deviceScaleFactor: 2 });
  const fileUrl = pathToFileURL(resolve(webDir, 'index.html')).href;
  await page.goto(fileUrl);
  await page.waitFor("window.vellaxo && window.vellaxo.text().includes('A helyes v')", { timeoutMs: 20000 });
  // The largest 4:3 fit: the whole width.
  const rect = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  assert.deepEqual(rect, { x: 0, y: 265, w: 360, h: 270 });
  const tapLine = async (start) => {
    const rows = (await page.evaluate('window.vellaxo.text()')).split('\n');
    const row = rows.findIndex((line) => line.startsWith(start));
    assert.ok(row >= 0, `no line ${start}`);
    await page.touch(rect.x + 60, rect.y + ((row + 0.5) * rect.h) / 25);
  };
  await tapLine('3. SoundBlaster');  // a line of this question answers it...
  await page.waitFor("window.vellaxo.text().includes('Sebess')");
  await tapLine('3. SoundBlaster');  // ...and no longer the next one
  await sleep(300);
  assert.ok(!(await page.evaluate('window.vellaxo.graphics')));
  await tapLine('8. 486');
  await page.waitFor('window.vellaxo.graphics && window.vellaxo.frames > 0', { timeoutMs: 20000 });
  assert.ok((await page.evaluate('window.vellaxo.firstFrameMs')) > 0);
  const settle = async () => {
    for (let last = -1; ; ) {
      const frames = await page.evaluate('window.vellaxo.frames');
      if (frames === last) return;
      last = frames;
      await sleep(600);
    }
  };
  // Mouse coordinates (640 x 480) to the phone's page.
  const at = (x, y) => [rect.x + (x * rect.w) / 640, rect.y + (y * rect.h) / 480];
  const liveText = () => page.evaluate("document.getElementById('page-text').textContent");
  await settle();
  await page.touch(...at(320, 10));  // past the intro
  await page.waitFor("document.getElementById('page-text').textContent.includes('1. oldal')", { timeoutMs: 10000 });
  await settle();
  // Ten links of the contents, each tapped once where the pointer has never stood: each
  // opens its own article at the first tap; the back button returns to the contents.
  const contents = "document.getElementById('page-text').textContent.includes('TARTALOM')";
  const links = [
    [40, 135, 'How to use'], [40, 151, 'Keys and'], [40, 167, 'The three'], [40, 183, 'The music'],
    [40, 247, 'Egy lemez'], [40, 311, 'How this'], [40, 327, 'Making your'],
    [40, 343, 'The character'], [40, 359, 'A test page'], [360, 167, 'A title of'],
  ];
  for (const [lx, ly, title] of links) {
    await page.touch(...at(lx, ly));
    await page.waitFor(`!(${contents})`, { timeoutMs: 10000 });
    await settle();
    assert.ok((await liveText()).startsWith(title), `a tap on ${title}: ${(await liveText()).slice(0, 60)}`);
    await page.touch(...at(148, 455));  // back
    await page.waitFor(contents, { timeoutMs: 10000 });
    await settle();
  }
  await page.touch(...at(90, 343));  // a link to a long article
  await page.waitFor("document.getElementById('page-text').textContent.startsWith('The character')", { timeoutMs: 10000 });
  await settle();
  // The next-page button right after the link turns the page, never opens the link again.
  await page.touch(...at(88, 455));
  await page.waitFor("document.getElementById('page-text').textContent.includes(' – 2. oldal')", { timeoutMs: 10000 });
  await settle();
  assert.match(await liveText(), /^The character/);
  await page.touch(...at(30, 455));  // and the previous page
  await page.waitFor("document.getElementById('page-text').textContent.includes(' – 1. oldal')", { timeoutMs: 10000 });
  await settle();
  const [x, y] = at(400, 200);
  await page.touch(x, y, { to: [x - 150, y + 10], ms: 200 });  // to the left: the next page
  await page.waitFor("document.getElementById('page-text').textContent.includes(' – 2. oldal')", { timeoutMs: 10000 });
  await settle();
  await page.touch(...at(88, 455), { ms: 900 });  // a long press on the next-page button
  await sleep(500);
  await settle();
  assert.match(await liveText(), / – 2\. oldal\n/, 'a long press turned the page');
  await page.touch(x - 150, y, { to: [x, y], ms: 200 });  // to the right: the previous page
  await page.waitFor("document.getElementById('page-text').textContent.includes(' – 1. oldal')", { timeoutMs: 10000 });
  assert.deepEqual(page.problems, []);

  // An issue named in the address cannot come from disk: the page says how to serve it.
  await page.goto(`${fileUrl}?issue=elsewhere/Vx%234.exe`);
  await page.waitFor('window.vellaxo.failed !== null', { timeoutMs: 20000 });
  const notice = await page.evaluate("document.getElementById('notice').textContent");
  assert.match(notice, /python3 -m http\.server 8000/);
  await page.close();
}
