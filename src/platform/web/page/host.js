// The page's side of the reader in the browser. The engine (vellaxo.js and vellaxo.wasm)
// calls these functions as Module.vx; this script draws its frames (the text screen too),
// lays the pointer over them, plays its sound through Web Audio, fetches the issue into
// the engine's file system and keeps Vx.Cfg in the browser's storage.
//
// Address: index.html?issue=PATH-of-the-container (default: Vx%234.exe beside the page),
// and optionally &article=NAME&title=TITLE&width=38|80 to open that article after the intro.
// Only a container of the page's own site is loaded (a relative path, or an address of the
// same origin): anything else (another site, data:, blob:) would show anyone's container
// under this site's name.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const asked = params.get('issue') || 'Vx%234.exe';
  const issueUrl = (() => {
    try {
      const url = new URL(asked, location.href);
      return url.origin === location.origin && url.protocol === location.protocol ? url : null;
    } catch (e) {
      return null;
    }
  })();
  const configKey = 'vellaxo Vx.Cfg ' + (issueUrl ? issueUrl.href : '');  // one Vx.Cfg per issue
  const issueDir = '/issue';

  const display = document.getElementById('display');
  const screen = document.getElementById('screen');
  const overlay = document.getElementById('pointer');
  const notice = document.getElementById('notice');
  const ctx = screen.getContext('2d', { alpha: false });
  const pctx = overlay.getContext('2d');

  // What the tests and the benchmark look at.
  const status = window.vellaxo = {
    firstFrameMs: null, frames: 0, graphics: false, ended: false, exitStatus: null, issueError: null,
    audioRate: 0, text: () => shownText,
  };

  function say(message) {
    notice.textContent = message;
    notice.hidden = message === '';
  }

  // --- Text mode: the engine draws its cells in the VGA font like any frame; the page keeps
  // their characters for assistive technology and the tests.
  let shownText = '';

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
  // Browsers let a page make sound only after the user has clicked or typed.
  function onGesture() {
    gestured = true;
    if (audioContext && audioContext.state !== 'running') audioContext.resume();
  }
  document.addEventListener('pointerdown', onGesture, true);
  document.addEventListener('keydown', onGesture, true);
  display.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- Vx.Cfg in the browser's storage ------------------------------------------------
  function loadConfig() {
    try {
      const stored = localStorage.getItem(configKey);
      if (stored !== null) {
        const bytes = stored === '' ? [] : stored.split(',').map(Number);
        Module.FS.writeFile(issueDir + '/Vx.Cfg', new Uint8Array(bytes.slice(0, 64)));
      }
    } catch (e) { /* no storage: asked again next time */ }
  }
  function saveConfig() {
    try {
      const path = issueDir + '/Vx.Cfg';
      if (Module.FS.analyzePath(path).exists) {
        localStorage.setItem(configKey, Array.from(Module.FS.readFile(path).slice(0, 64)).join(','));
      } else {
        localStorage.removeItem(configKey);
      }
    } catch (e) { /* no storage */ }
  }
  // Leaving while the reader runs keeps what the setup wrote (an ended reader saved already).
  window.addEventListener('pagehide', () => {
    if (!status.ended && window.Module && Module.FS) saveConfig();
  });

  // --- The engine's entries -----------------------------------------------------------
  let wakeUp = null;
  let wakeTimer = 0;
  const vx = {
    present(rgba, w, h) {
      if (screen.width !== w || screen.height !== h) { screen.width = w; screen.height = h; }
      if (overlay.width !== w || overlay.height !== h) {
        overlay.width = w; overlay.height = h; shownPointer = '';
      }
      ctx.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
      if (!status.graphics) return;  // the text screen: no frame of the issue yet
      status.frames++;
      if (status.firstFrameMs === null) status.firstFrameMs = performance.now();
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
    textShown(text) {
      shownText = text;
      screen.setAttribute('aria-label', text.trim());
    },
    errorWrite(s) { console.warn(s.trimEnd()); },
    showProgram(path) {
      say(path === '' ? '' : path + '\nPrograms cannot run in the browser.');
    },
    startArticle() {
      const name = params.get('article');
      if (!name) return null;
      return { name: name.slice(0, 12), title: (params.get('title') || '').slice(0, 38),
               width: params.get('width') === '80' ? 80 : 38 };
    },
    startAudio,
    stopAudio,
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
    ended(exitStatus) {
      status.ended = true;
      status.exitStatus = exitStatus;
      say('Click or press a key to read again.');
      const again = () => location.reload();
      setTimeout(() => {
        display.addEventListener('pointerdown', again);
        document.addEventListener('keydown', again);
      }, 500);
    },
  };

  // The issue is fetched while the engine loads; the engine starts once it is in place.
  // The outcome is { bytes } or { error }: a failed load is told on the page at once, and
  // the engine then never starts.
  const issue = (issueUrl
    ? fetch(issueUrl).then((r) => {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    })
    : Promise.reject(new Error('this reader opens only issues of its own site')))
    .then((bytes) => ({ bytes }), (e) => ({ error: e.message }));
  issue.then(({ error }) => {
    if (error !== undefined) {
      status.issueError = error;
      say('Cannot load the issue ' + asked + ': ' + error);
    }
  });
  window.Module = {
    vx,
    preRun: [() => {
      Module.addRunDependency('issue');
      issue.then(({ bytes }) => {
        if (bytes === undefined) return;
        Module.FS.mkdir(issueDir);
        Module.FS.writeFile(issueDir + '/Vx#4.exe', new Uint8Array(bytes));
        loadConfig();
        Module.removeRunDependency('issue');
      });
    }],
    print: (s) => console.log(s),
    printErr: (s) => console.warn(s),
  };
})();
