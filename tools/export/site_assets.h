#pragma once
// The site's style sheet, its search page and the script that carries the music across
// pages: fixed texts, the same for every issue.

namespace vxexport {

// Heights of the bars and headings are fixed, so the pages' images stand at the same place
// whatever fonts the browser has.
inline constexpr char kStyleSheet[] = R"(:root { color-scheme: dark; }
body { margin: 0; background: #101010; color: #e0e0e0;
  font-family: "DejaVu Sans", "Liberation Sans", sans-serif; font-size: 16px; }
a { color: #9cd0ff; }
:focus-visible { outline: 3px solid #ffd080; outline-offset: 2px; }
/* The first stop of the keyboard and of screen readers: past the bars to the text. */
a.skip { position: absolute; left: -10000px; top: 8px; padding: 8px 12px; background: #202020;
  z-index: 1; }
a.skip:focus { left: 8px; }
header.site { display: flex; flex-wrap: wrap; align-items: center; column-gap: 24px;
  min-height: 48px; padding: 0 16px; background: #202020; }
header.site nav a { margin-right: 16px; }
header.site audio { height: 32px; max-width: 100%; }
main { padding: 0 16px 32px; }
h1 { min-height: 40px; line-height: 40px; margin: 8px 0; font-size: 24px;
  overflow-wrap: anywhere; }
h2 { height: 28px; line-height: 28px; margin: 8px 0; font-size: 18px; }
nav.pages { min-height: 24px; line-height: 24px; }
nav.pages a { display: inline-block; margin-right: 12px; }
img.screen { display: block; width: 1280px; max-width: 100%; height: auto;
  image-rendering: pixelated; background: #000; }
pre.text { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 16px;
  line-height: 1.25; margin: 16px 0 32px; white-space: pre; overflow-x: auto; }
/* A column of 38 cells always fits the width (328 px on a phone 360 px wide); 80 cells
   shrink a little and scroll where they still do not fit. */
pre.text.columns-38 { font-size: min(16px, calc((100vw - 32px) / 23)); }
pre.text.columns-80 { font-size: min(16px, max(11px, calc((100vw - 32px) / 48.5))); }
pre.text em { font-style: italic; }
img.inline { vertical-align: top; image-rendering: pixelated; max-width: 100%; }
.program { color: #e0e0e0; }
code.path { color: #ffd080; }
.broken { text-decoration: line-through; }
figure.picture { margin: 16px 0; }
img.picture { display: block; width: 960px; max-width: 100%; height: auto; aspect-ratio: 4 / 3;
  image-rendering: pixelated; background: #000; }
form.search input { font-size: 18px; width: 24em; max-width: 90%; }
ol.results li { margin: 8px 0; }
table.files { border-collapse: collapse; }
table.files td, table.files th { padding: 4px 12px 4px 0; text-align: left; }
table.files code { overflow-wrap: anywhere; }
@media (max-width: 600px) {
  h1 { font-size: 20px; line-height: 1.3; }
}
/* On paper: black on white, the text of each page on a sheet of its own; the page images
   (the same text as the screen draws it) are left out, the pictures printed as drawn. */
@media print {
  :root { color-scheme: light; }
  body { background: #fff; color: #000; font-size: 11pt; }
  a, .program, code.path, .broken { color: #000; }
  header.site, nav.pages, img.screen { display: none; }
  main { padding: 0; }
  h1 { min-height: 0; line-height: 1.3; font-size: 16pt; margin: 0 0 6pt; }
  h2 { height: auto; line-height: 1.3; font-size: 12pt; margin: 0 0 4pt; }
  section.page { break-inside: avoid; }
  section.page + section.page { break-before: page; }
  pre.text, pre.text.columns-38, pre.text.columns-80 { font-size: 9pt; line-height: 1.2;
    margin: 0; overflow: visible; }
  img.inline, img.picture { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
)";

inline constexpr char kSearchBody[] = R"(<h1>Keresés</h1>
<form class="search" id="search" role="search" action="search.html" method="get">
<label for="q">Keresett szavak:</label>
<input id="q" name="q" type="search" autocomplete="off">
<button type="submit">Keresés</button>
</form>
<noscript><p>A kereséshez JavaScript kell; az oldalak olvasásához nem.</p></noscript>
<p id="status" aria-live="polite"></p>
<ol class="results" id="results"></ol>
<script src="search-index.js"></script>
<script src="search.js"></script>
)";

inline constexpr char kSearchScript[] = R"('use strict';
// Finds the pages that hold every word asked for, ignoring case and accents: a word of
// three letters or more anywhere inside a word ("fúrógép" in "tükörfúrógép"), a shorter
// one as the start of a word; the pages with the most hits come first. The query stays in
// the address (search.html?q=...), so that a search can be kept and sent.
(function () {
  const fold = (s) => s.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
  const split = (s) => fold(s).split(/[^\p{L}\p{N}]+/u).filter(Boolean);
  const pages = ((window.vxSearchIndex || {}).pages || []).map((p, order) =>
    Object.assign({ words: split(p.text + '\n' + p.title), order }, p));
  const form = document.getElementById('search');
  const input = document.getElementById('q');
  const list = document.getElementById('results');
  const status = document.getElementById('status');

  // Whether `word` holds `asked`: inside it from three letters on, else at its start.
  const holds = (word, asked) => (asked.length >= 3 ? word.includes(asked) : word.startsWith(asked));
  // How often the page holds a word that holds `asked`.
  const hits = (words, asked) => words.reduce((n, w) => n + (holds(w, asked) ? 1 : 0), 0);

  function keepInAddress(query) {
    const address = query === '' ? location.pathname : '?q=' + encodeURIComponent(query);
    try {
      history.replaceState(null, '', address);
    } catch (e) { /* some browsers refuse it from disk */ }
  }

  function run(query) {
    list.replaceChildren();
    const asked = split(query);
    if (asked.length === 0) {
      status.textContent = '';
      return;
    }
    const found = [];
    for (const p of pages) {
      const counts = asked.map((a) => hits(p.words, a));
      if (counts.every((n) => n > 0)) {
        found.push({ page: p, hits: counts.reduce((a, b) => a + b, 0) });
      }
    }
    found.sort((a, b) => b.hits - a.hits || a.page.order - b.page.order);
    status.textContent = found.length === 0 ? 'Nincs találat.' : found.length + ' találat';
    for (const { page: p, hits: n } of found) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = p.href;
      link.textContent = p.title + ' – ' + p.page + ')";
// The page heading's words behind the number (shell::kPageHeadingAfterNumber) go here.
inline constexpr char kSearchScriptRest[] = R"(';
      item.append(link, ' (' + n + ')');
      const line = p.text.split('\n').find((l) => split(l).some((w) => asked.some((a) => holds(w, a))));
      if (line) {
        const quote = document.createElement('q');
        quote.textContent = line.trim();
        item.append(' ', quote);
      }
      list.append(item);
    }
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    keepInAddress(input.value.trim());
    run(input.value);
  });
  input.addEventListener('input', () => {
    keepInAddress(input.value.trim());
    run(input.value);
  });
  const asked = new URLSearchParams(window.location.search).get('q');
  if (asked) {
    input.value = asked;
    run(asked);
  }
})();
)";

// On every page: the music goes on across the site. Leaving a page notes where the song
// stands and whether it plays; the next page's player, and a page the browser shows again
// from its cache (Back), starts at that very place, playing if it played (where the browser
// allows it; else paused there, a press away). Served over http(s), the song is decoded once
// and played through Web Audio as one buffer looped sample by sample (an audio element's loop
// leaves a gap at each loop point); the player then plays along silently from a copy of the
// file in memory (which it can seek in, whatever the server), kept at the buffer's place so
// that it shows where the song is, and steers the buffer. Where Web Audio or fetching is
// missing (a site opened from disk) the player plays and loops the file itself. Without
// script each page's player starts at the beginning.
inline constexpr char kMusicScript[] = R"('use strict';
(function () {
  const audio = document.querySelector('audio.music');
  if (!audio) return;
  const key = 'vellaxo music ' + new URL(audio.getAttribute('src'), location.href).href;

  // --- The seamless loop (Web Audio), once the song is decoded ---------------------------
  let song = null;  // { context, buffer, output, silent, source, from, startedAt }
  let decoding = true;  // until the song is known not to play through Web Audio
  let swapping = false;  // while the player takes the copy in memory: its events are no one's
  const place = () => {
    if (!song || !song.source) return wanted !== null && decoding ? wanted : audio.currentTime;
    const d = song.buffer.duration;
    return (((song.from + song.context.currentTime - song.startedAt) % d) + d) % d;
  };
  // The player's time, put where the buffer is (its own seek, not a move by hand).
  function showPlace(at) {
    ownSeekUntil = performance.now() + 1000;
    audio.currentTime = at;
  }
  function stopSong() {
    if (!song || !song.source) return;
    song.from = place();
    song.source.onended = null;
    song.source.stop();
    song.source.disconnect();
    song.source = null;
  }
  function startSong(at) {
    stopSong();
    const source = song.context.createBufferSource();
    source.buffer = song.buffer;
    source.loop = true;  // the whole buffer, again and again, without a gap
    source.connect(song.output);
    song.from = Math.min(Math.max(at, 0), song.buffer.duration) % song.buffer.duration;
    song.startedAt = song.context.currentTime;
    source.start(0, song.from);
    song.source = source;
    if (!swapping) showPlace(song.from);
    if (song.context.state !== 'running') song.context.resume().catch(() => {});
  }
  // The buffer follows the player: playing, paused, moved by hand, its volume. A place
  // the page starts at is the buffer's own (a server without ranges lets no player seek).
  let wanted = null;     // where the song starts once it plays, when the page asked for a place
  let ownSeekUntil = 0;  // the player's seek to that place is no move by hand
  function follow(event) {
    if (!song || swapping) return;
    song.output.gain.value = audio.muted ? 0 : audio.volume;
    if (audio.paused) {
      stopSong();
    } else if (!song.source) {
      startSong(wanted !== null ? wanted : audio.currentTime);
      wanted = null;
    } else if (event && event.type === 'seeked' && performance.now() > ownSeekUntil) {
      // The player's own loop and small drifts are not moves by hand.
      const d = song.buffer.duration;
      const apart = Math.abs(audio.currentTime - place());
      if (Math.min(apart, d - apart) > 0.3) startSong(audio.currentTime);
    }
  }
  // The player drifts from the buffer (its own loop leaves a gap): put back where the song is.
  setInterval(() => {
    if (!song || !song.source || swapping || audio.paused || audio.seeking) return;
    const d = song.buffer.duration;
    const apart = Math.abs(audio.currentTime - place());
    if (Math.min(apart, d - apart) > 0.25) showPlace(place());
  }, 1000);
  async function decode() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || location.protocol === 'file:' || !window.fetch) {
      decoding = false;
      return;
    }
    try {
      const rate = Number(audio.dataset.rate);
      let context;
      try {
        // At the song's own rate nothing is resampled: the loop point falls between samples.
        context = new Context(rate >= 3000 && rate <= 384000 ? { sampleRate: rate } : {});
      } catch (e) {
        context = new Context();
      }
      const response = await fetch(audio.currentSrc || audio.src);
      if (!response.ok) throw new Error(response.status);
      const bytes = await response.arrayBuffer();
      const copy = URL.createObjectURL(new Blob([bytes], { type: 'audio/flac' }));
      const buffer = await context.decodeAudioData(bytes);
      const output = context.createGain();
      output.connect(context.destination);
      // From now on the player's own sound goes nowhere audible: it plays along silently
      // (so that its time goes on), shows and steers the buffer.
      const silent = context.createGain();
      silent.gain.value = 0;
      context.createMediaElementSource(audio).connect(silent);
      silent.connect(context.destination);
      song = { context, buffer, output, silent, source: null, from: 0, startedAt: 0 };
      if (!(await takeCopy(copy))) return;
      window.vxMusic = { context, buffer, output, place, start: startSong };  // for the tests
      follow();
    } catch (e) {
      song = null;  // the player plays the file itself
      decoding = false;
      swapping = false;
    }
  }
  // The player takes the copy of the file in memory, where it is and as it was, playing or
  // not; false when it cannot play it, and has the file again.
  async function takeCopy(copy) {
    const at = place();
    const playing = !audio.paused;
    const file = audio.src;
    const loaded = () => new Promise((resolve) => {
      audio.addEventListener('loadedmetadata', () => resolve(true), { once: true });
      audio.addEventListener('error', () => resolve(false), { once: true });
    });
    swapping = true;
    audio.src = copy;
    const taken = await loaded();
    if (!taken) {
      // It plays the file itself again, aloud, as without Web Audio.
      song.silent.gain.value = 1;
      song = null;
      decoding = false;
      audio.src = file;
      await loaded();
    } else if (wanted === null && !song.source) {
      wanted = at;
    }
    showPlace(song && song.source ? place() : at);
    swapping = false;
    if (playing && audio.paused) await audio.play().catch(() => {});
    return taken;
  }
  for (const type of ['play', 'pause', 'seeked', 'volumechange']) audio.addEventListener(type, follow);

  // --- The place across pages -----------------------------------------------------------
  // Kept while the song plays and when the page is left, with the time it was kept: a page
  // the browser shows again from its cache (Back) may be shown before the page left hears
  // that it is hidden, so it takes the place kept last and the time the song went on since.
  let leaving = false;  // the page is being left: a pause now is the browser's, not the user's
  // Whether the song plays as the user left it. The browser pauses the player of a page it
  // leaves, at times before that page hears that it is hidden: a pause counts as the user's
  // once the page has stayed for half a second after it.
  let playingOn = false;
  let pauseUnconfirmed = null;
  function keep(left) {
    if (leaving || swapping) return;
    try {
      sessionStorage.setItem(key, JSON.stringify(
        { at: place(), playing: playingOn, when: Date.now(), left }));
    } catch (e) { /* no storage: the next page starts at the beginning */ }
  }
  setInterval(() => { if (!audio.paused) keep(false); }, 250);
  function resume() {
    let saved = null;
    try {
      saved = JSON.parse(sessionStorage.getItem(key));
    } catch (e) { /* nothing kept */ }
    if (!saved || !(saved.at >= 0)) return;
    playingOn = saved.playing === true;
    let at = saved.at;
    if (saved.playing && saved.left === false && saved.when > 0) {
      at += Math.min(Math.max(Date.now() - saved.when, 0), 2000) / 1000;
    }
    const go = () => {
      const d = song ? song.buffer.duration : audio.duration;
      wanted = d > 0 && isFinite(d) ? at % d : at;
      if (!swapping) showPlace(wanted);
      if (saved.playing) audio.play().catch(() => { /* the browser wants a press first */ });
      else audio.pause();
      if (song && song.source) {
        startSong(wanted);
        wanted = null;
      }
      follow();
    };
    if (audio.readyState >= 1) go();
    else audio.addEventListener('loadedmetadata', go, { once: true });
  }
  function forgetPause() {
    clearTimeout(pauseUnconfirmed);
    pauseUnconfirmed = null;
  }
  audio.addEventListener('play', () => {
    forgetPause();
    playingOn = true;
    keep(false);
  });
  audio.addEventListener('pause', () => {
    if (leaving) return;
    forgetPause();
    pauseUnconfirmed = setTimeout(() => {
      pauseUnconfirmed = null;
      if (leaving || !audio.paused) return;  // the page was left, or plays again
      playingOn = false;
      keep(false);
    }, 500);
  });
  window.addEventListener('pagehide', () => {
    forgetPause();
    keep(true);
    leaving = true;
    stopSong();
  });
  // Shown again from the browser's cache (Back, Forward): from where the other page left it.
  window.addEventListener('pageshow', (event) => {
    leaving = false;
    if (event.persisted) resume();
  });
  resume();
  decode();
})();
)";

}  // namespace vxexport
