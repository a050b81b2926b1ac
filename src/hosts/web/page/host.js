// The page's side of the reader in the browser. The engine (vellaxo.js and vellaxo.wasm)
// calls these functions as Module.vx; this script draws its frames (the text screen too),
// lays the pointer over them, plays its sound through Web Audio, loads the issue into the
// engine's file system, keeps Vx.Cfg in the browser's storage and tells screen readers the
// text on the screen.
//
// Address: index.html?issue=PATH-of-the-container (default: the page's data-issue, else
// Vx%234.exe beside the page), and optionally &page=NAME:N&title=TITLE&width=38|80 to open
// that article at its page N past the intro (or &article=NAME, at its first page after the
// intro), &music=D&speed=S to answer the first-run setup; the address names the page on
// screen as the pages turn. Only a container of the page's own site is loaded (a
// relative path, or an address of the same origin): anything else (another site, data:,
// blob:) would show anyone's container under this site's name.
//
// From a web server the page fetches vellaxo.wasm (compiled as it arrives), the issue and
// vellaxo.js all at once. Opened from disk (file://), where browsers refuse to fetch, the
// engine's code and the issue come in scripts instead, which browsers do load from disk:
// vellaxo.wasm.js and vellaxo-issue.js carry the bytes as base64
// (`vellaxoCarried(KIND, BASE64)`), and the module is compiled from them.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const page = document.documentElement.dataset;
  const askedIssue = params.get('issue');
  const asked = askedIssue || page.issue || 'Vx%234.exe';
  const issueUrl = (() => {
    try {
      const url = new URL(asked, location.href);
      return url.origin === location.origin && url.protocol === location.protocol ? url : null;
    } catch (e) {
      return null;
    }
  })();
  const configKey = 'vellaxo Vx.Cfg ' + (issueUrl ? issueUrl.href : '');  // one Vx.Cfg per issue
  // The asked address as a reader would type it; malformed escapes stay as they are.
  function shownAddress(address) {
    try {
      return decodeURI(address);
    } catch (e) {
      return address;
    }
  }
  const issueDir = '/issue';
  const fromDisk = location.protocol === 'file:';

  // The page's own words, in the issue's language.
  const words = {
    program: 'Programot a böngészőben nem lehet futtatni.',
    again: 'Az újraolvasáshoz kattintson, koppintson vagy nyomjon le egy billentyűt.',
    choose: 'Koppintson a választott sorra, vagy nyomja le a számát.',
    noPlace: (name) => 'A cím oldala (' + name + ') nincs a lapszámban; itt a tartalomjegyzék.',
    noIssue: (why) => 'Nem sikerült betölteni a lapszámot (' + shownAddress(asked) + '): ' + why,
    foreign: 'az olvasó csak a saját webhelyének lapszámait nyitja meg',
    noEngine: (why) => 'Az olvasó nem indult el: ' + why,
    noWasm: 'Ez a böngésző nem futtat WebAssemblyt, ezért az olvasó nem indulhat el.',
    // Where a browser refuses to load the reader from disk: the one command that serves the
    // folder, and the address to open then.
    serve: () => {
      const name = location.pathname.slice(location.pathname.lastIndexOf('/') + 1) || 'index.html';
      return 'A böngésző a lemezről nem engedi betölteni az olvasót.\n' +
             'Indítsa el ebben a mappában ezt a parancsot:\n\n' +
             'python3 -m http.server 8000\n\n' +
             'majd nyissa meg: http://localhost:8000/' + name + location.search;
    },
  };

  const display = document.getElementById('display');
  const screen = document.getElementById('screen');
  const overlay = document.getElementById('pointer');
  const notice = document.getElementById('notice');
  const live = document.getElementById('page-text');
  const textPage = document.getElementById('text-page');
  // An exported site's page for each article, by "NAME WIDTH" (vxtool export --with-reader).
  const textPages = (() => {
    try {
      const pages = JSON.parse(page.pages || '{}');
      return pages && typeof pages === 'object' ? pages : {};
    } catch (e) {
      return {};
    }
  })();
  const ctx = screen.getContext('2d', { alpha: false });
  const pctx = overlay.getContext('2d');

  // What the tests and the benchmark look at.
  const status = window.vellaxo = {
    firstFrameMs: null, frames: 0, graphics: false, ended: false, exitStatus: null, cause: '', issueError: null,
    audioRate: 0, failed: null, text: () => shownText, place: null, placeMs: null, lastFrameMs: null,
  };

  function say(message) {
    notice.textContent = message;
    notice.hidden = message === '';
    notice.classList.remove('failure');
  }
  // A failure stays, and its words can be selected and copied (the command to serve).
  function fail(message) {
    if (status.failed !== null) return;
    status.failed = message;
    say(message);
    notice.classList.add('failure');
    live.textContent = message;
  }

  // --- Text mode: the engine draws its cells in the VGA font like any frame; the page keeps
  // their characters for assistive technology and the tests.
  let shownText = '';
  // The missing place's notice, and the page it stands over (null: not shown yet).
  let placeNotice = '';
  let placeNoticeOver = null;

  // --- Pointer overlay ----------------------------------------------------------------
  let sprite = null;
  let shownPointer = '';

  // --- Sound --------------------------------------------------------------------------
  let gestured = false;
  let audioContext = null;
  let audioNode = null;
  function startAudio(host, rate) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    stopAudio();
    // Browsers play 3,000 Hz and more; slower timer rates hold each sample k times.
    const k = rate < 3000 ? Math.ceil(3000 / rate) : 1;
    try {
      if (!audioContext || audioContext.sampleRate !== rate * k) {
        if (audioContext) audioContext.close();
        audioContext = new Context({ sampleRate: rate * k, latencyHint: 'interactive' });
      }
    } catch (e) {
      console.warn('vellaxo: no sound: ' + e);
      return 0;
    }
    // About 40 ms a buffer: short enough that the music button is heard at once.
    let size = 256;
    while (size < rate * k / 25 && size < 4096) size *= 2;
    const n = Math.ceil(size / k);
    const buffer = Module._malloc(n);
    const node = audioContext.createScriptProcessor(size, 0, 1);
    node.onaudioprocess = (e) => {
      const out = e.outputBuffer.getChannelData(0);
      Module._vxweb_audio_pull(host, buffer, n);
      const bytes = Module.HEAPU8;
      for (let i = 0; i < out.length; ++i) out[i] = (bytes[buffer + Math.floor(i / k)] - 128) / 128;
    };
    node.connect(audioContext.destination);
    audioNode = { node, buffer };
    status.audioRate = rate;
    if (gestured) audioContext.resume();
    return 1;
  }
  function stopAudio() {
    if (!audioNode) return;
    audioNode.node.onaudioprocess = null;
    audioNode.node.disconnect();
    Module._free(audioNode.buffer);
    audioNode = null;
    status.audioRate = 0;
  }
  // Whether the sound is heard now (the browser lets it play): the engine runs the music on
  // through the time it skips on the way to an address's page only then.
  function audioLive() {
    return audioNode && audioContext && audioContext.state === 'running' ? 1 : 0;
  }
  // Browsers let a page make sound only after the user has clicked, tapped or typed (a tap
  // counts when the finger lifts).
  function onGesture() {
    gestured = true;
    if (audioContext && audioContext.state !== 'running') audioContext.resume();
  }
  for (const type of ['pointerdown', 'pointerup', 'touchend', 'keydown']) {
    document.addEventListener(type, onGesture, true);
  }
  display.addEventListener('contextmenu', (e) => e.preventDefault());
  // Enter on a focused link of the page (the skip link, the page as text) follows it: it
  // never reaches the reader, which listens on the document.
  window.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target instanceof HTMLAnchorElement) e.stopPropagation();
  }, true);

  // --- Vx.Cfg in the browser's storage ------------------------------------------------
  // Kept as the desktop keeps the file: it appears when the setup has both answers (never
  // before, and it is never removed), and its first byte is the scheme an ending would write
  // back, stored whenever that changes and when the page is hidden or left.
  let host = 0;  // the engine's host, while it lives
  function loadConfig() {
    try {
      const stored = localStorage.getItem(configKey);
      if (stored !== null) {
        const bytes = stored === '' ? [] : stored.split(',').map(Number);
        Module.FS.writeFile(issueDir + '/Vx.Cfg', new Uint8Array(bytes.slice(0, 64)));
      }
    } catch (e) { /* no storage: asked again next time */ }
  }
  function saveConfig(scheme) {
    try {
      const path = issueDir + '/Vx.Cfg';
      if (!Module.FS.analyzePath(path).exists) return;  // the setup is not answered yet
      const bytes = Module.FS.readFile(path).slice(0, 64);
      if (scheme >= 0 && bytes.length > 0) bytes[0] = scheme;
      localStorage.setItem(configKey, Array.from(bytes).join(','));
    } catch (e) { /* no storage */ }
  }
  function keepOnLeaving() {
    if (status.ended || !host || !window.Module || !Module.FS) return;
    saveConfig(Module._vxweb_scheme_to_keep(host));
  }
  window.addEventListener('pagehide', keepOnLeaving);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepOnLeaving();
  });

  // --- The engine's entries -----------------------------------------------------------
  let wakeUp = null;
  let wakeTimer = 0;
  const vx = {
    attach(engineHost) { host = engineHost; },
    present(rgba, w, h) {
      if (screen.width !== w || screen.height !== h) { screen.width = w; screen.height = h; }
      if (overlay.width !== w || overlay.height !== h) {
        overlay.width = w; overlay.height = h; shownPointer = '';
      }
      ctx.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
      if (!status.graphics) return;  // the text screen: no frame of the issue yet
      status.frames++;
      status.lastFrameMs = performance.now();
      if (status.firstFrameMs === null) status.firstFrameMs = status.lastFrameMs;
    },
    pointerSprite(rgba, w, h) { sprite = new ImageData(new Uint8ClampedArray(rgba), w, h); },
    pointer(visible, x, y) {
      const key = visible ? x + ',' + y : '';
      if (key === shownPointer) return;
      shownPointer = key;
      pctx.clearRect(0, 0, overlay.width, overlay.height);
      if (visible && sprite) pctx.putImageData(sprite, x, y);
    },
    mode(graphics) {
      if (graphics && !status.graphics) {
        // The text screen gives way to black, as the screen stays on the way to an address's
        // page, until the first frame.
        ctx.fillStyle = '#000';
        ctx.fillRect(0, 0, screen.width, screen.height);
      }
      status.graphics = !!graphics;
      display.classList.toggle('graphics', status.graphics);
      if (graphics) screen.setAttribute('aria-label', document.title);
      if (!graphics) {
        pctx.clearRect(0, 0, overlay.width, overlay.height);
        shownPointer = '';
      }
    },
    placeScreen(x, y, w, h) {
      for (const c of [screen, overlay]) {
        c.style.left = x + 'px'; c.style.top = y + 'px';
        c.style.width = w + 'px'; c.style.height = h + 'px';
      }
    },
    // The text screen is told once, in the live region; the canvas keeps its name.
    textShown(text) {
      shownText = text;
      live.textContent = text.trim();
    },
    pageText(text) { live.textContent = text; },
    awaitKey(waiting) { if (status.failed === null) say(waiting ? words.choose : placeNotice); },
    errorWrite(s) { console.warn(s.trimEnd()); },
    showProgram(path) {
      say(path === '' ? '' : path + '\n' + words.program);
    },
    parameter(key) { return params.get(key); },
    // The address named a page the issue does not hold: said (after the setup's questions,
    // when they come) until the reader leaves the contents it opened instead.
    placeMissing(name) {
      placeNotice = words.noPlace(name);
      if (status.failed === null) say(placeNotice);
    },
    // The page on screen, named in the address (address_place.h) for a bookmark or a link to
    // share; the issue and the setup's answers stay as they were asked.
    placeShown(place, title, width) {
      if (placeNotice !== '' && placeNoticeOver === null) {
        placeNoticeOver = place;  // the contents, opened in its place
      } else if (placeNotice !== '' && placeNoticeOver !== place) {
        placeNotice = '';
        if (status.failed === null) say('');
      }
      status.place = place;
      status.placeMs = performance.now();
      // In an exported site, the same page as text, one step away for the keyboard.
      const colon = place.lastIndexOf(':');
      const key = place.slice(0, colon) + ' ' + width;
      const textFile = Object.hasOwn(textPages, key) && /^[a-z0-9._-]+\.html$/.test(textPages[key])
        ? textPages[key] : null;
      textPage.hidden = !textFile;
      if (textFile) textPage.href = textFile + '#page-' + place.slice(colon + 1);
      const address = new URL(location.href);
      const asked = address.searchParams;
      asked.delete('article');
      asked.set('page', place);
      if (title) asked.set('title', title); else asked.delete('title');
      asked.set('width', String(width));
      try {
        history.replaceState(history.state, '', address);
      } catch (e) { /* a browser that keeps a page from disk at its first address */ }
    },
    startAudio,
    stopAudio,
    audioLive,
    saveConfig,
    wait(ms) {
      return new Promise((resolve) => {
        wakeUp = resolve;
        wakeTimer = setTimeout(vx.wake, ms);
      });
    },
    wake() {
      if (!wakeUp) return;
      clearTimeout(wakeTimer);
      const resolve = wakeUp;
      wakeUp = null;
      resolve();
    },
    // `cause`: why a fatal ending ended the reader (the file and what is wrong), shown under
    // the issue's own message; empty for the goodbye.
    ended(exitStatus, cause) {
      status.ended = true;
      status.exitStatus = exitStatus;
      status.cause = cause;
      if (cause !== '') console.warn(cause);
      say(cause === '' ? words.again : cause + '\n' + words.again);
      const again = () => location.reload();
      setTimeout(() => {
        display.addEventListener('pointerdown', again);
        document.addEventListener('keydown', again);
      }, 500);
    },
  };

  // --- Loading ------------------------------------------------------------------------
  const carried = new Map();
  window.vellaxoCarried = (kind, base64) => carried.set(kind, base64);
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(src));
      document.body.append(script);
    });
  }
  async function carriedBytes(src, kind) {
    await loadScript(src);
    const base64 = carried.get(kind);
    carried.delete(kind);
    if (base64 === undefined) throw new Error(src);
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The issue, loaded while the engine loads; the engine starts once it is in place. From
  // disk only the page's own issue is carried: another address needs a server. A failed
  // load is told on the page at once, and the engine then never starts.
  class FromDisk extends Error {}
  const issue = !issueUrl
    ? Promise.reject(new Error(words.foreign))
    : !fromDisk
    ? fetch(issueUrl).then((r) => {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    })
    : askedIssue ? Promise.reject(new FromDisk()) : carriedBytes('vellaxo-issue.js', 'issue');
  function failLoading(e, describe) {
    fail(fromDisk && issueUrl ? words.serve() : describe(e.message));
  }
  issue.catch((e) => {
    status.issueError = e.message;
    failLoading(e, words.noIssue);
  });

  // The engine's code, fetched from the start beside the issue and vellaxo.js (which the
  // page names in a preload hint) and compiled while it arrives; vellaxo.js only
  // instantiates it. A server that does not call it application/wasm has it compiled whole.
  function compiledEngine() {
    if (fromDisk) {
      return carriedBytes('vellaxo.wasm.js', 'wasm').then((bytes) => WebAssembly.compile(bytes));
    }
    return fetch('vellaxo.wasm', { credentials: 'same-origin' }).then((r) => {
      if (!r.ok) throw new Error('vellaxo.wasm: ' + r.status + ' ' + r.statusText);
      const wasm = (r.headers.get('Content-Type') || '').split(';')[0].trim() === 'application/wasm';
      return wasm && WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(r)
        : r.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    });
  }
  const engineCode = typeof WebAssembly === 'object' ? compiledEngine() : null;
  if (engineCode) engineCode.catch(() => {});  // told where the engine asks for it

  window.Module = {
    vx,
    instantiateWasm(imports, receive) {
      engineCode
        .then((code) => WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code)))
        .catch((e) => failLoading(e, words.noEngine));
      return {};
    },
    preRun: [() => {
      Module.addRunDependency('issue');
      issue.then((bytes) => {
        Module.FS.mkdir(issueDir);
        Module.FS.writeFile(issueDir + '/Vx#4.exe', new Uint8Array(bytes));
        loadConfig();
        Module.removeRunDependency('issue');
      }, () => {});  // told on the page where it failed
    }],
    onAbort: (what) => failLoading(new Error(String(what)), words.noEngine),
    print: (s) => console.log(s),
    printErr: (s) => console.warn(s),
  };

  if (!engineCode) {
    fail(words.noWasm);
  } else {
    loadScript('vellaxo.js').catch((e) => failLoading(e, words.noEngine));
  }
})();
