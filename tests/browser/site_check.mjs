// Exports the demo issue and reads the site in headless Chromium: every page loads without
// a console error or a failed load, every local link, fragment and image resolves, every
// image decodes, nothing links outside the site or to a program, the music's duration is
// the pass the manifest names and it goes on across a link, the search finds whole words
// and their starts, ranked, and keeps the query in the address, page images say only
// which page they are and picture pages what they show and where they are linked from, a
// phone of 360 x 800 gets every heading, page link and 38-column line, a 2-page article
// prints on 2 sheets in black on white, verify-site finds the site whole and one changed
// byte in a copy, and index.html looks like its golden image. Exported again with the reader in the browser (when WEB_DIR has
// been built by make web) and served over HTTP, an article's "read it live" link opens the
// reader at that article, showing the very pixels of the site's image of its first page;
// a copy of that site opened from disk reads live too.
//
//   node --experimental-websocket site_check.mjs VXTOOL ISSUE_DIR GOLDEN.png WEB_DIR
//   (VX_UPDATE_GOLDEN=1 writes the screenshot as the new golden image)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { decodePng, launchChromium } from './cdp.mjs';
import { serveFolder } from './static_server.mjs';

const [vxtool, issueDir, golden, webDir] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'vx-site-'));
const site = join(work, 'site');
const exported = spawnSync(vxtool, ['export', issueDir, '-o', site], { encoding: 'utf8' });
assert.equal(exported.status, 0, `vxtool export failed:\n${exported.stderr}`);
const manifest = JSON.parse(readFileSync(join(site, 'manifest.json'), 'utf8'));
assert.deepEqual(manifest.problems, []);
const listed = spawnSync(vxtool, ['list', join(issueDir, 'Vx#4.exe')], { encoding: 'utf8' });
const members = listed.stdout.trim().split('\n').map((line) => line.split(' ')[0]);
assert.deepEqual(
  manifest.members.map((m) => m.name),
  members,
  'the manifest lists every member in directory order',
);

const width = 1320;
const height = 1000;
const browser = await launchChromium({ width, height });
try {
  const page = await browser.newPage();
  const url = (name) => pathToFileURL(join(site, name)).href;

  // Crawl from index.html over every local page.
  const seen = new Set(['index.html']);
  const queue = ['index.html'];
  const fragments = []; // [page, id]
  const ids = new Map(); // page -> Set of ids
  while (queue.length > 0) {
    const name = queue.shift();
    page.clearProblems();
    await page.goto(url(name));
    const found = await page.evaluate(async () => {
      const images = [...document.images];
      const decoded = await Promise.all(
        images.map((img) =>
          img.decode().then(
            () => img.naturalWidth > 0 && img.naturalHeight > 0,
            () => false,
          ),
        ),
      );
      return {
        lang: document.documentElement.lang,
        h1: document.querySelectorAll('h1').length,
        ids: [...document.querySelectorAll('[id]')].map((e) => e.id),
        refs: [
          ...[...document.querySelectorAll('a[href]')].map((a) => a.href),
          ...images.map((img) => img.src),
          ...[...document.querySelectorAll('audio[src], script[src], link[href]')].map(
            (e) => e.src || e.href,
          ),
        ],
        broken: images.filter((_, i) => !decoded[i]).map((img) => img.src),
        audio: document.querySelectorAll('audio').length,
        skip: document.querySelector('a').getAttribute('href'),
        unnamed: images.filter((img) => img.alt.trim() === '').map((img) => img.src),
      };
    });
    assert.deepEqual(page.problems, [], `problems on ${name}`);
    assert.equal(found.lang, 'hu', `${name}: lang`);
    assert.equal(found.h1, 1, `${name}: one main heading`);
    assert.deepEqual(found.broken, [], `${name}: images that do not decode`);
    assert.equal(found.audio, 1, `${name}: a music player`);
    assert.equal(found.skip, '#main', `${name}: the first link skips to the text`);
    assert.deepEqual(found.unnamed, [], `${name}: images without a text`);
    ids.set(name, new Set(found.ids));
    for (const ref of found.refs) {
      if (ref.startsWith('data:')) continue;
      assert.ok(ref.startsWith('file://'), `${name} links outside the site: ${ref}`);
      const target = new URL(ref);
      const path = fileURLToPath(target);
      assert.ok(path.startsWith(site + '/'), `${name} links outside the site: ${ref}`);
      assert.ok(existsSync(path), `${name}: ${ref} does not exist`);
      const file = path.slice(site.length + 1);
      assert.match(
        file,
        /^([a-z0-9._-]+\.(html|png|flac|css|js|json)|eredeti\/[^/]+)$/,
        `${name}: ${file}`,
      );
      if (target.hash) fragments.push([file, target.hash.slice(1), name]);
      if (file.endsWith('.html') && !seen.has(file)) {
        seen.add(file);
        queue.push(file);
      }
    }
  }
  for (const [file, id, from] of fragments) {
    assert.ok(ids.get(file)?.has(id), `${from}: ${file}#${id} names no element`);
  }
  const articles = manifest.members.filter((m) => m.kind === 'article');
  for (const article of articles) {
    assert.ok(seen.has(article.became[0]), `${article.name} is not reachable`);
  }
  for (const picture of manifest.members.filter((m) => m.kind === 'picture')) {
    assert.ok(seen.has(picture.became[0]), `${picture.name} is not reachable`);
  }

  // The program link shows its path and links nowhere.
  await page.goto(url('index.html'));
  const program = await page.evaluate(() => {
    const path = document.querySelector('code.path');
    return { path: path?.textContent, inLink: !!path?.closest('a') };
  });
  assert.deepEqual(program, { path: 'HELLO', inLink: false });

  // verify-site finds the site as its manifest lists it, and one changed byte in a copy.
  const verified = spawnSync(vxtool, ['verify-site', site], { encoding: 'utf8' });
  assert.equal(verified.status, 0, verified.stderr);
  assert.match(verified.stdout, /^ok \d+ files, \d+ members/);
  const spoiled = join(work, 'spoiled');
  cpSync(site, spoiled, { recursive: true });
  const png = readFileSync(join(spoiled, 'index-1.png'));
  png[png.length - 20] ^= 1;
  writeFileSync(join(spoiled, 'index-1.png'), png);
  const refused = spawnSync(vxtool, ['verify-site', spoiled], { encoding: 'utf8' });
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /index-1\.png: changed/);

  // A page image says which page it is; the text below it is the page.
  await page.goto(url('article-keys.txt.html'));
  const alts = await page.evaluate(() => [...document.querySelectorAll('img.screen')].map((i) => i.alt));
  assert.deepEqual(alts, ['1. oldal, ahogy az olvasó mutatja', '2. oldal, ahogy az olvasó mutatja']);
  // A picture page describes the picture and leads back to the pages that link to it.
  await page.goto(url('picture-pic13.lbm.html'));
  const picture = await page.evaluate(() => ({
    alt: document.querySelector('img.picture').alt,
    back: [...document.querySelectorAll('nav.back a')].map((a) => a.getAttribute('href')),
  }));
  assert.match(picture.alt, /^Kép: PIC13\.LBM, 320 × 200 képpont, 256 szín \(VGA 13h mód\)$/);
  assert.ok(picture.back.length > 0 && picture.back.every((h) => /^article-.*#page-\d+$/.test(h)),
            JSON.stringify(picture.back));

  // On a phone: headings and page links wrap, a 38-column page fits, nothing is cut.
  const phone = await browser.newPage({ width: 800, height: 600 });
  await phone.emulatePhone({ width: 360, height: 800 });
  for (const name of ['index.html', 'article-charset.txt.html', 'article-magyar.txt.html']) {
    await phone.goto(url(name));
    const fit = await phone.evaluate(() => {
      const out = (e) => e.getBoundingClientRect().right > window.innerWidth + 0.5;
      const h1 = document.querySelector('h1');
      return {
        page: document.documentElement.scrollWidth,
        h1: h1.scrollWidth <= h1.clientWidth && !out(h1),
        links: [...document.querySelectorAll('nav.pages a')].filter(out).map((a) => a.textContent),
        columns38: [...document.querySelectorAll('pre.columns-38')].filter(
          (p) => p.scrollWidth > p.clientWidth || out(p)).length,
      };
    });
    assert.deepEqual(fit, { page: 360, h1: true, links: [], columns38: 0 }, name);
  }
  await phone.close();

  // On paper: black on white, one article page per sheet.
  await page.goto(url('article-keys.txt.html'));
  await page.send('Emulation.setEmulatedMedia', { media: 'print' });
  const printed = await page.evaluate(() => {
    const style = (s) => getComputedStyle(document.querySelector(s));
    return { text: style('pre.text').color, paper: style('body').backgroundColor,
             image: style('img.screen').display };
  });
  assert.deepEqual(printed, { text: 'rgb(0, 0, 0)', paper: 'rgb(255, 255, 255)', image: 'none' });
  await page.send('Emulation.setEmulatedMedia', { media: '' });
  const { data: pdf } = await page.send('Page.printToPDF', { paperWidth: 8.27, paperHeight: 11.69 });
  const sheets = (Buffer.from(pdf, 'base64').toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  assert.equal(sheets, 2, 'a 2-page article prints on 2 sheets');

  // The music goes on across a link, from where it was, and loops.
  await page.goto(url('index.html'));
  const playing = () => page.evaluate(() => {
    const audio = document.querySelector('audio');
    return { paused: audio.paused, at: audio.currentTime, loop: audio.loop };
  });
  await page.evaluate(() => document.querySelector('audio').play());
  await page.waitFor("document.querySelector('audio').currentTime > 1", { timeoutMs: 10000 });
  const before = await playing();
  assert.equal(before.loop, true);
  const link = await page.evaluate(() => {
    const a = document.querySelector('pre.text a');
    a.scrollIntoView({ block: 'center' });
    const r = a.getBoundingClientRect();
    return { x: r.x + 5, y: r.y + r.height / 2 };
  });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...link, button: 'left', clickCount: 1 });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...link, button: 'left', clickCount: 1 });
  // Until the linked page plays (evaluations fail while the tab navigates).
  for (let i = 0; ; ++i) {
    const state = await page
      .evaluate("location.pathname.endsWith('/index.html') ? 'before' : " +
                "document.readyState === 'complete' && !document.querySelector('audio').paused")
      .catch(() => 'navigating');
    if (state === true) break;
    assert.ok(i < 200, `the linked page's music does not play (${state})`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const after = await playing();
  assert.ok(after.at >= before.at, `the music started again at ${after.at} s after ${before.at} s`);
  await backAndTheMusic(page);

  // One pass of the song.
  const duration = await page.evaluate(async () => {
    const audio = document.querySelector('audio');
    if (audio.readyState < 1) {
      await new Promise((resolve, reject) => {
        audio.addEventListener('loadedmetadata', resolve, { once: true });
        audio.addEventListener('error', () => reject(new Error('audio error')), { once: true });
        audio.load();
      });
    }
    return audio.duration;
  });
  const expected = manifest.music.samples / manifest.music.rate;
  assert.ok(Math.abs(duration - expected) < 0.01, `audio lasts ${duration} s, one pass ${expected} s`);
  assert.ok(expected > 60 && expected < 120, `one pass of the demo song: ${expected} s`);

  // The search finds words across articles, with and without accents: whole words, their
  // starts, and from three letters on any part of a word; the pages with most hits first.
  for (const [query, least] of [
    ['ékezet', 1],
    ['ekezet', 1],
    ['vxtool', 2],
    ['VXTOO', 2],
    ['ezet', 1],
    ['kezét', 1],
    ['xto', 2],
    ['qqqnothing', 0],
  ]) {
    await page.goto(`${url('search.html')}?q=${encodeURIComponent(query)}`);
    const counts = await page.evaluate(() =>
      [...document.querySelectorAll('#results li')].map((li) => Number(/\((\d+)\)/.exec(li.textContent)[1])));
    if (least === 0) assert.equal(counts.length, 0, query);
    else assert.ok(counts.length >= least, `search for ${query}: ${counts.length} results`);
    assert.deepEqual(counts, [...counts].sort((a, b) => b - a), `${query}: ranked by hits`);
  }
  // A two-letter start finds far fewer pages than the letters anywhere would.
  const pairs = await page.evaluate(() =>
    window.vxSearchIndex.pages.filter((p) => p.text.toLowerCase().includes('ab')).length);
  await page.goto(`${url('search.html')}`);
  await page.evaluate(() => {
    const input = document.getElementById('q');
    input.value = 'ab';
    input.dispatchEvent(new Event('input'));
  });
  const typed = await page.evaluate(() => ({
    address: location.search,
    hits: document.querySelectorAll('#results li').length,
  }));
  assert.equal(typed.address, '?q=ab', 'the typed query is in the address');
  assert.ok(typed.hits < pairs, `'ab' found ${typed.hits} pages, as a piece of words ${pairs}`);
  assert.deepEqual(page.problems, []);

  // index.html against its golden image: the page image exactly, the rest (text in the
  // browser's fonts) nearly.
  await page.goto(url('index.html'));
  await page.evaluate(() => document.fonts.ready.then(() => true));
  const shot = await page.screenshot();
  const screen = await page.evaluate(() => {
    const r = document.querySelector('img.screen').getBoundingClientRect();
    return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
  });
  if (process.env.VX_UPDATE_GOLDEN) {
    writeFileSync(golden, shot);
    console.log(`wrote ${golden}`);
  } else {
    const a = decodePng(shot);
    const b = decodePng(readFileSync(golden));
    assert.deepEqual([a.width, a.height], [b.width, b.height]);
    const count = (x0, y0, w, h, tolerance) => {
      let differing = 0;
      for (let y = y0; y < y0 + h; y++)
        for (let x = x0; x < x0 + w; x++) {
          const i = (y * a.width + x) * 4;
          let d = 0;
          for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(a.rgba[i + c] - b.rgba[i + c]));
          if (d > tolerance) differing++;
        }
      return differing;
    };
    const visible = {
      x: screen.x,
      y: screen.y,
      width: Math.min(screen.width, width - screen.x),
      height: Math.min(screen.height, height - screen.y),
    };
    const inImage = count(visible.x, visible.y, visible.width, visible.height, 0);
    assert.equal(inImage, 0, `page image: ${inImage} pixels differ from ${golden}`);
    const all = count(0, 0, a.width, a.height, 48);
    assert.ok(all <= a.width * a.height * 0.03, `index.html: ${all} pixels differ from ${golden}`);
  }
  await page.close();
  console.log(`site check: ${seen.size} pages, music ${expected.toFixed(3)} s`);
  await musicServed(browser);
  await offlineServed(browser);
  await readItLive(browser);
} finally {
  await browser.stop();
  rmSync(work, { recursive: true, force: true });
}

// The site with the reader: a missing reader writes nothing; with it, an article's link
// opens the reader at that article.
async function readItLive(browser) {
  if (!webDir || !existsSync(join(webDir, 'index.html'))) {
    console.log('read it live: skipped, the web reader is not built (make web)');
    return;
  }
  const none = join(work, 'no-reader');
  const refused = spawnSync(
    vxtool,
    ['export', issueDir, '-o', none, '--with-reader', '--reader-dir', join(work, 'nowhere')],
    { encoding: 'utf8' },
  );
  assert.equal(refused.status, 2, refused.stderr);
  assert.match(refused.stderr, /no web reader in/);
  assert.ok(!existsSync(none), 'a site was written without its reader');

  const live = join(work, 'live');
  const exported = spawnSync(
    vxtool,
    ['export', issueDir, '-o', live, '--with-reader', '--reader-dir', webDir],
    { encoding: 'utf8' },
  );
  assert.equal(exported.status, 0, exported.stderr);
  const server = await serveFolder(live);
  try {
    // The 640 x 480 screen stands at (80, 60) in an 800 x 600 page, one pixel per pixel.
    const page = await browser.newPage({ width: 800, height: 600 });
    await page.goto(server.url('article-charset.txt.html'));
    // Answered setup questions in the browser's storage (scheme 0, no music, speed 220), so
    // that the reader comes up without its first-run dialog.
    await page.evaluate(() => {
      const issue = new URL('eredeti/Vx%234.exe', location.href).href;
      localStorage.setItem('vellaxo Vx.Cfg ' + issue, '0,0,220');
    });
    // The article as a whole opens at its first page; each page links to itself.
    const whole = await page.evaluate(() => document.querySelector('nav a.action').getAttribute('href'));
    assert.match(whole, /^reader\.html\?page=CHARSET\.TXT%3A1&title=.+&width=80$/);
    // The click comes after the answer, so that the page leaves only once it is given.
    const href = await page.evaluate(() => {
      const link = document.querySelector('#page-2 a.action');
      setTimeout(() => link.click(), 0);
      return link.getAttribute('href');
    });
    assert.match(href, /^reader\.html\?page=CHARSET\.TXT%3A2&title=.+&width=80$/);
    await page.waitFor('window.vellaxo && window.vellaxo.graphics && window.vellaxo.frames > 0', {
      timeoutMs: 30000,
    });
    const settle = async () => {
      for (let last = -1; ; ) {
        const frames = await page.evaluate('window.vellaxo.frames');
        if (frames === last) return;
        last = frames;
        await new Promise((resolve) => setTimeout(resolve, 600));
      }
    };
    // The intro passes by itself: the page comes without a click, and its text is told.
    await page.waitFor("document.getElementById('page-text').textContent.includes('2. oldal')", {
      timeoutMs: 30000,
    });
    await settle();
    // The canvas's title band and text area are the site's image of the article's second page.
    const differing = await page.evaluate(async () => {
      const image = new Image();
      image.src = 'article-charset.txt-2.png';
      await image.decode();
      const pixels = (source) => {
        const c = document.createElement('canvas');
        c.width = 640;
        c.height = 400;
        const g = c.getContext('2d');
        g.drawImage(source, 0, 0);
        return g.getImageData(0, 0, 640, 400).data;
      };
      if (image.naturalWidth !== 640 || image.naturalHeight !== 400) return -1;
      const a = pixels(document.getElementById('screen'));
      const b = pixels(image);
      let n = 0;
      for (let i = 0; i < a.length; i += 4) {
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
      }
      return n;
    });
    assert.equal(differing, 0, `read it live: ${differing} pixels differ from the page image`);
    // The address names the page on screen, also after a page turn, so it can be bookmarked.
    await page.waitFor("new URLSearchParams(location.search).get('page') === 'CHARSET.TXT:2'");
    // ...and the reader links back to the same page as text.
    const textPage = () => page.evaluate("document.getElementById('text-page').getAttribute('href')");
    assert.equal(await textPage(), 'article-charset.txt.html#page-2');
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'PageDown', code: 'PageDown' });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'PageDown', code: 'PageDown' });
    await page.waitFor("new URLSearchParams(location.search).get('page') === 'CHARSET.TXT:3'", {
      timeoutMs: 20000,
    });
    assert.match(await page.evaluate('location.search'), /[?&]width=80(&|$)/);
    assert.equal(await textPage(), 'article-charset.txt.html#page-3');
    assert.deepEqual(page.problems.filter((p) => p.kind !== 'log'), []);
    // The keyboard reaches it: Tab to the skip link, Tab to it, Enter opens the page as text.
    const press = async (key, code, text) => {
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, text });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code });
    };
    await press('Tab', 'Tab');
    assert.equal(await page.evaluate('document.activeElement.className'), 'skip');
    await press('Tab', 'Tab');
    assert.equal(await page.evaluate('document.activeElement.id'), 'text-page');
    await press('Enter', 'Enter', '\r');
    await page.waitFor("location.pathname.endsWith('/article-charset.txt.html') && location.hash === '#page-3'", {
      timeoutMs: 10000,
    });
    await page.close();
    // An address naming a page the issue does not hold opens the contents, and says so.
    const astray = await browser.newPage({ width: 800, height: 600 });
    await astray.goto(server.url('reader.html?page=NOSUCH.TXT:1'));
    await astray.waitFor("new URLSearchParams(location.search).get('page') === 'TARTALOM.TXT:1'", {
      timeoutMs: 30000,
    });
    assert.match(await astray.evaluate("document.getElementById('notice').textContent"), /NOSUCH\.TXT/);
    assert.equal(await astray.evaluate('window.vellaxo.ended'), false);
    await astray.close();
    console.log('read it live: the reader opened at the page, and the address follows it');

    // On a phone, held upright and across, the link to the page as text is in view and a
    // tap on it opens that page.
    for (const [w, h] of [[360, 800], [800, 360]]) {
      const phone = await browser.newPage({ width: 800, height: 600 });
      await phone.emulatePhone({ width: w, height: h });
      await phone.goto(server.url('reader.html?page=CHARSET.TXT%3A2&width=80'));
      await phone.waitFor("!document.getElementById('text-page').hidden", { timeoutMs: 30000 });
      const link = await phone.evaluate(() => {
        const r = document.getElementById('text-page').getBoundingClientRect();
        const atCentre = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return { x: r.x, y: r.y, width: r.width, height: r.height, top: atCentre && atCentre.id };
      });
      assert.ok(link.x >= 0 && link.y >= 0 && link.x + link.width <= w && link.y + link.height <= h &&
                link.top === 'text-page', `${w} x ${h}: the link to the text is out of view: ${JSON.stringify(link)}`);
      await phone.touch(link.x + link.width / 2, link.y + link.height / 2);
      await phone.waitFor("location.pathname.endsWith('/article-charset.txt.html') && location.hash === '#page-2'", {
        timeoutMs: 10000,
      });
      await phone.close();
    }
    console.log('read it live on a phone: the link to the page as text is in view and taps');
  } finally {
    server.close();
  }

  // A first visit to a shared link of the reader keeps the whole site: with the server gone,
  // the reader and the pages read offline. (A server of its own is a new origin, never
  // visited.)
  {
    const served = await serveFolder(live);
    const page = await browser.newPage({ width: 800, height: 600 });
    const reader = served.url('reader.html?page=CHARSET.TXT%3A1&width=80');
    try {
      await page.goto(reader);
      await page.waitFor('navigator.serviceWorker.controller !== null', { timeoutMs: 30000 });
      // The setup answered (as above), so that offline the reader goes on to the issue.
      await page.evaluate(() => {
        const issue = new URL('eredeti/Vx%234.exe', location.href).href;
        localStorage.setItem('vellaxo Vx.Cfg ' + issue, '0,0,220');
      });
    } finally {
      served.close();
    }
    await page.send('Network.emulateNetworkConditions',
                    { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    page.clearProblems();
    await page.goto(reader);
    await page.waitFor('window.vellaxo && window.vellaxo.graphics && window.vellaxo.frames > 0', {
      timeoutMs: 30000,
    });
    await page.goto(served.url('article-keys.txt.html'));
    const read = await page.evaluate(() => ({
      h1: document.querySelector('h1')?.textContent,
      images: [...document.images].every((img) => img.complete && img.naturalWidth > 0),
    }));
    assert.ok(read.h1 && read.images, `a page offline after the reader's first visit: ${JSON.stringify(read)}`);
    assert.deepEqual(page.problems.filter((p) => p.kind !== 'log'), [], 'offline after the reader');
    await page.close();
    console.log('offline after a first visit to the reader: the reader and the pages read');
  }

  // A copy of the site folder, opened from disk: the live link still reads.
  const copy = join(work, 'copied');
  cpSync(live, copy, { recursive: true });
  const page = await browser.newPage({ width: 800, height: 600 });
  await page.goto(pathToFileURL(join(copy, 'article-charset.txt.html')).href);
  const liveLink = await page.evaluate(() => {
    localStorage.setItem('vellaxo Vx.Cfg ' + new URL('eredeti/Vx%234.exe', location.href).href, '0,0,220');
    return document.querySelector('nav a.action').href;
  });
  await page.goto(liveLink);
  await page.waitFor('window.vellaxo && window.vellaxo.graphics && window.vellaxo.frames > 0', {
    timeoutMs: 30000,
  });
  assert.deepEqual(page.problems.filter((p) => p.kind !== 'log'), []);
  await page.close();
  console.log('read it live from disk: the reader reached its first frame');
}

// Back to the page before and Forward again, each page shown from the browser's cache (which
// may show it before the page left hears that it is hidden), once the music has played on
// for a while: the page shown plays on from where the page left had it, not from where it
// was itself. Each place is read as soon as the page plays again.
async function backAndTheMusic(page) {
  const place = `(window.vxMusic ? window.vxMusic.place() : document.querySelector('audio').currentTime)`;
  // Served over HTTP the song's place is the Web Audio buffer's: a page the browser loads
  // afresh (not from its cache) plays its player first and hands over once the song is
  // decoded, so its place is read from then on.
  const served = await page.evaluate("location.protocol !== 'file:'");
  const ready = served ? '!!window.vxMusic' : 'true';
  const state = `JSON.stringify({ page: location.pathname, ready: document.readyState,
    paused: document.querySelector('audio').paused, player: document.querySelector('audio').currentTime,
    music: !!window.vxMusic, place: ${place},
    navigation: (performance.getEntriesByType('navigation')[0] || {}).type })`;
  for (const step of ['back', 'forward']) {
    const from = await page.evaluate('location.pathname');
    const start = await page.evaluate(place);
    await page.waitFor(`${place} > ${start + 3}`, { timeoutMs: 20000 });
    const leftAt = await page.evaluate(place);
    await page.evaluate(`setTimeout(() => history.${step}(), 0)`);
    let at;
    let trouble = '';
    for (let i = 0; ; ++i) {
      at = await page
        .evaluate(`location.pathname !== ${JSON.stringify(from)} && document.readyState === 'complete' &&
                   !document.querySelector('audio').paused && (${ready} ? ${place} : false)`)
        .catch((e) => {
          trouble = e.message;  // the tab navigating, or a harness fault: said if it lasts
          return false;
        });
      if (at !== false) break;
      if (i >= 400) {
        const seen = await page.evaluate(state).catch((e) => `no answer: ${e.message}`);
        assert.fail(`after ${step} the music does not play on (left at ${leftAt} s on ${from}): ` +
                    `${seen}; last evaluation error: ${trouble || 'none'}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.ok(at >= leftAt, `after ${step} the music plays from ${at} s, left at ${leftAt} s: ` +
              await page.evaluate(state).catch(() => ''));
  }
}

// Served over HTTP the song loops through Web Audio: what the page plays across the loop
// point, recorded from the music's output node, is the song's samples without a gap; and
// Back restarts it where the other page left it.
async function musicServed(browser) {
  const server = await serveFolder(site);
  try {
    const page = await browser.newPage({ width: 800, height: 600 });
    await page.goto(server.url('index.html'));
    await page.evaluate(() => document.querySelector('audio').play());
    await page.waitFor('window.vxMusic && !document.querySelector("audio").paused', { timeoutMs: 20000 });
    // The recorder is a script on the page's main thread: a busy machine may starve it of
    // blocks or hand it a block late, which is no fault of the song. So the recording is
    // taken up to three times; a fault at the loop point would spoil every one.
    const recordSeam = () => page.evaluate(async () => {
      const m = window.vxMusic;
      const song = m.buffer.getChannelData(0);
      const n = song.length;
      const rate = m.context.sampleRate;
      // To half a second before the loop point, then 1.5 s recorded block by block with
      // each block's time, so that a block the recorder missed is no gap in the song.
      // (Started there directly: a server without ranges, as this one, lets no player seek.)
      m.start(m.buffer.duration - 0.5);
      const tap = m.context.createScriptProcessor(4096, 1, 1);
      const blocks = [];
      tap.onaudioprocess = (e) =>
        blocks.push({ at: e.playbackTime, samples: Float32Array.from(e.inputBuffer.getChannelData(0)) });
      m.output.connect(tap);
      tap.connect(m.context.destination);
      await new Promise((resolve) => setTimeout(resolve, 1800));
      tap.onaudioprocess = null;
      tap.disconnect();
      // Where the first block with sound stands in the song.
      const first = blocks.findIndex((b, i) => i > 0 && b.samples.some((v, k) => k > 0 && v !== b.samples[k - 1]));
      if (first < 0) return { error: 'no sound recorded' };
      const probe = blocks[first].samples;
      // Looked for around the place asked (a module repeats its patterns sample for sample,
      // so the same stretch may stand elsewhere too), the whole block matching.
      let at = -1;
      for (let d = -2 * rate; d < rate && at < 0; ++d) {
        const o = (n - Math.round(0.5 * rate) + d + n) % n;
        let k = 0;
        while (k < probe.length && probe[k] === song[(o + k) % n]) ++k;
        if (k === probe.length) at = o;
      }
      if (at < 0) return { error: 'the recording is not the song' };
      let differing = 0;
      let compared = 0;
      let end = at;
      let last = null;
      for (const b of blocks.slice(first)) {
        // Blocks follow each other (their times are only roughly right); a block time
        // further on than a block means the recorder missed some.
        const start = last === null ? at
          : Math.abs(b.at - last.at - last.samples.length / rate) < 0.5 * last.samples.length / rate ? end
          : end + Math.round((b.at - last.at) * rate) - last.samples.length;
        last = b;
        for (let k = 0; k < b.samples.length; ++k) {
          if (b.samples[k] !== song[(start + k) % n]) ++differing;
          ++compared;
        }
        end = start + b.samples.length;
      }
      return { differing, compared, crossed: end > n, rate };
    });
    const exact = (r) => r.error === undefined && r.crossed && r.compared > r.rate && r.differing === 0;
    const takes = [await recordSeam()];
    while (!exact(takes.at(-1)) && takes.length < 3) takes.push(await recordSeam());
    if (takes.length > 1) console.log(`music served: the seam recorded ${takes.length} times: ${JSON.stringify(takes)}`);
    const seam = takes.at(-1);
    assert.equal(seam.error, undefined, seam.error);
    assert.ok(seam.crossed, `the recording did not reach the loop point: ${JSON.stringify(seam)}`);
    assert.ok(seam.compared > seam.rate, JSON.stringify(seam));
    assert.equal(seam.differing, 0, `${seam.differing} of ${seam.compared} samples are not the song's`);

    // Over a link and Back: the music goes on in Web Audio from where it was.
    const leftAt = await page.evaluate(() => window.vxMusic.place());
    await page.evaluate(() => {
      const a = document.querySelector('pre.text a');
      setTimeout(() => a.click(), 0);
    });
    await page.waitFor("!location.pathname.endsWith('/index.html') && window.vxMusic && " +
                       "!document.querySelector('audio').paused", { timeoutMs: 20000 });
    const there = await page.evaluate(() => window.vxMusic.place());
    assert.ok(there >= leftAt, `the linked page's music starts at ${there} s, left at ${leftAt} s`);
    // The player shows where the song is, though its own sound goes nowhere.
    await page.waitFor('window.vxMusic.place() > ' + (there + 1), { timeoutMs: 10000 });
    const shown = await page.evaluate(() => {
      const d = window.vxMusic.buffer.duration;
      const apart = Math.abs(document.querySelector('audio').currentTime - window.vxMusic.place());
      return Math.min(apart, d - apart);
    });
    assert.ok(shown < 0.5, `the player shows a time ${shown} s away from the song's place`);
    await backAndTheMusic(page);
    // Paused by the user, the song stays paused on the next page, where it was.
    const pausedAt = await page.evaluate(() => {
      document.querySelector('audio').pause();
      return window.vxMusic.place();
    });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.evaluate(() => {
      const a = document.querySelector('pre.text a, nav a');
      setTimeout(() => a.click(), 0);
    });
    await page.waitFor("document.readyState === 'complete' && window.vxMusic && " +
                       "document.querySelector('audio').readyState >= 1", { timeoutMs: 20000 });
    await new Promise((resolve) => setTimeout(resolve, 500));
    const next = await page.evaluate(() => ({
      paused: document.querySelector('audio').paused,
      at: window.vxMusic.place(),
    }));
    assert.ok(next.paused && Math.abs(next.at - pausedAt) < 0.5,
              `paused at ${pausedAt} s, the next page: ${JSON.stringify(next)}`);
    assert.deepEqual(page.problems.filter((p) => p.kind !== 'log'), []);
    await page.close();
    console.log(`music served: ${seam.compared} samples across the loop point exact at ${seam.rate} Hz`);
  } finally {
    server.close();
  }
}

// Served over HTTP the site installs as an app and, once visited, reads with the server gone.
async function offlineServed(browser) {
  const server = await serveFolder(site);
  const page = await browser.newPage({ width: 800, height: 600 });
  try {
    await page.goto(server.url('index.html'));
    await page.waitFor('navigator.serviceWorker.controller !== null', { timeoutMs: 20000 });
    const { installabilityErrors: errors } = await page.send('Page.getInstallabilityErrors');
    assert.deepEqual(errors, [], `installable: ${JSON.stringify(errors)}`);
    const kept = await page.evaluate(async () => {
      const names = (await caches.keys()).filter((k) => k.startsWith('vellaxo-site '));
      return names.length === 1 ? (await (await caches.open(names[0])).keys()).length : -1;
    });
    const files = JSON.parse(readFileSync(join(site, 'manifest.json'), 'utf8')).files.length;
    // All but the service worker itself (the browser keeps it) and the manifest (after it).
    assert.equal(kept, files - 1, 'every file of the site is kept');
  } finally {
    server.close();
  }
  await page.send('Network.emulateNetworkConditions',
                  { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  for (const name of ['article-keys.txt.html', 'search.html?q=vxtool']) {
    page.clearProblems();
    await page.goto(server.url(name));
    const read = await page.evaluate(() => ({
      h1: document.querySelector('h1')?.textContent,
      images: [...document.images].every((img) => img.complete && img.naturalWidth > 0),
      results: document.querySelectorAll('#results li').length,
    }));
    assert.ok(read.h1 && read.images, `${name} offline: ${JSON.stringify(read)}`);
    if (name.startsWith('search')) assert.ok(read.results > 0, 'the search works offline');
    assert.deepEqual(page.problems.filter((p) => p.kind !== 'log'), [], `${name} offline`);
  }
  await page.close();
  console.log('offline: installable, every page kept');
}
