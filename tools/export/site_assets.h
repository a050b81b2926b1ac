#pragma once
// The site's style sheet and its search page: fixed texts, the same for every issue.

namespace vxexport {

// Heights of the bars and headings are fixed, so the pages' images stand at the same place
// whatever fonts the browser has.
inline constexpr char kStyleSheet[] = R"(:root { color-scheme: dark; }
body { margin: 0; background: #101010; color: #e0e0e0;
  font-family: "DejaVu Sans", "Liberation Sans", sans-serif; font-size: 16px; }
a { color: #9cd0ff; }
header.site { display: flex; align-items: center; gap: 24px; height: 48px; padding: 0 16px;
  background: #202020; overflow: hidden; }
header.site nav a { margin-right: 16px; }
header.site audio { height: 32px; }
main { padding: 0 16px 32px; }
h1 { height: 40px; line-height: 40px; margin: 8px 0; font-size: 24px; overflow: hidden;
  white-space: nowrap; }
h2 { height: 28px; line-height: 28px; margin: 8px 0; font-size: 18px; }
nav.pages { height: 24px; line-height: 24px; overflow: hidden; white-space: nowrap; }
nav.pages a { margin-right: 12px; }
img.screen { display: block; width: 1280px; max-width: 100%; height: auto;
  image-rendering: pixelated; background: #000; }
pre.text { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 16px;
  line-height: 1.25; margin: 16px 0 32px; white-space: pre; overflow-x: auto; }
pre.text em { font-style: italic; }
img.inline { vertical-align: top; image-rendering: pixelated; }
.program { color: #e0e0e0; }
code.path { color: #ffd080; }
.broken { text-decoration: line-through; }
figure.picture { margin: 16px 0; }
img.picture { display: block; width: 960px; max-width: 100%; height: auto; aspect-ratio: 4 / 3;
  image-rendering: pixelated; background: #000; }
form.search input { font-size: 18px; width: 24em; max-width: 90%; }
ol.results li { margin: 8px 0; }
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
// Finds the pages that hold every word asked for, ignoring case and accents.
(function () {
  const fold = (s) => s.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
  const pages = ((window.vxSearchIndex || {}).pages || []).map((p) =>
    Object.assign({ folded: fold(p.text + '\n' + p.title) }, p));
  const form = document.getElementById('search');
  const input = document.getElementById('q');
  const list = document.getElementById('results');
  const status = document.getElementById('status');

  function run(query) {
    list.replaceChildren();
    const words = fold(query).split(/\s+/).filter(Boolean);
    if (words.length === 0) {
      status.textContent = '';
      return;
    }
    const hits = pages.filter((p) => words.every((w) => p.folded.includes(w)));
    status.textContent = hits.length === 0 ? 'Nincs találat.' : hits.length + ' találat';
    for (const p of hits) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = p.href;
      link.textContent = p.title + ' – ' + p.page + '. oldal';
      item.append(link);
      const line = p.text.split('\n').find((l) => words.some((w) => fold(l).includes(w)));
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
    run(input.value);
  });
  input.addEventListener('input', () => run(input.value));
  const asked = new URLSearchParams(window.location.search).get('q');
  if (asked) {
    input.value = asked;
    run(asked);
  }
})();
)";

}  // namespace vxexport
