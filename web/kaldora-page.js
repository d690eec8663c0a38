// The page around the web edition: sizes the canvas to the window in device
// pixels, forwards the page's events to the program (kaldora_web_*), puts
// its frames on the canvas, carries its HTTP requests with fetch() and keeps
// its local store in IndexedDB. Query: ?seed=N plays a seeded game,
// ?transcript=1 collects the story panels in window.kaldoraTranscript.
// Linked in front of the program (--pre-js), so the runtime's FS, HEAPU8
// and exports are in scope.

Object.assign(Module, (function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('stage');
  const ime = document.getElementById('ime');
  const status = document.getElementById('status');
  const context = canvas.getContext('2d', { alpha: false });
  const DATA_DIR = '/data';
  const fetches = new Map();
  let ready = false;
  let transcriptLine = '';

  // The leaderboard is the page's own origin, unless the game is offline.
  const args = query.get('offline') === '1' ? ['--offline'] : ['--server', location.host];
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  if (query.get('transcript') === '1') {
    window.kaldoraTranscript = [];
    args.push('--transcript', '/dev/stdout');
  }

  const M = Module;
  Object.assign(M, {
    arguments: args,
    canvas: canvas,
    print: function (line) {
      if (window.kaldoraTranscript) window.kaldoraTranscript.push(line);
      else console.log(line);
    },
    printErr: function (line) { console.warn(line); },
    setStatus: function (text) { status.textContent = text; status.hidden = !text; },
    // Beside the file packager's own step, which loads the font.
    preRun: (Module.preRun || []).concat([function () {
      ENV.FONTCONFIG_FILE = '/fonts/fonts.conf';
      ENV.KALDORA_DATA_DIR = DATA_DIR;
      FS.mkdir(DATA_DIR);
      FS.mount(IDBFS, {}, DATA_DIR);
      addRunDependency('local-store');
      FS.syncfs(true, function (error) {
        if (error) console.warn('kaldora: the local store could not be read:', error);
        removeRunDependency('local-store');
      });
    }]),
    onRuntimeInitialized: function () {
      ready = true;
      status.hidden = true;
      // What the store wrote reaches IndexedDB within a second, and when
      // the page is hidden or left.
      setInterval(persist, 1000);
      document.addEventListener('visibilitychange', persist);
      window.addEventListener('pagehide', persist);
    },
  });

  function persist() {
    if (!ready || persist.busy) return;
    persist.busy = true;
    FS.syncfs(false, function (error) {
      persist.busy = false;
      if (error) console.warn('kaldora: the local store could not be written:', error);
    });
  }

  // --- The canvas ---------------------------------------------------------
  M.kaldoraMeasure = function () {
    const ratio = window.devicePixelRatio || 1;
    const cssWidth = window.innerWidth, cssHeight = window.innerHeight;
    const width = Math.max(1, Math.round(cssWidth * ratio)), height = Math.max(1, Math.round(cssHeight * ratio));
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    M._kaldora_web_resize(width, height, ratio, screen.width, screen.height);
  };
  M.kaldoraPutFrame = function (pointer, width, height, rects, count) {
    if (width !== canvas.width || height !== canvas.height) return;  // a newer size is on its way
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
    const image = new ImageData(pixels, width, height);
    for (let i = 0; i < count; ++i) {
      const r = HEAP32.subarray((rects >> 2) + 4 * i, (rects >> 2) + 4 * i + 4);
      context.putImageData(image, 0, 0, r[0], r[1], r[2], r[3]);
    }
    M.kaldoraFrames = (M.kaldoraFrames || 0) + 1;
  };
  M.kaldoraCursor = function (hand) { canvas.style.cursor = hand ? 'pointer' : 'default'; };
  M.kaldoraTextInput = function (on, x, y, width, height) {
    if (!on) {
      if (document.activeElement === ime) { ime.blur(); canvas.focus(); }
      return;
    }
    ime.style.left = x + 'px';
    ime.style.top = y + 'px';
    ime.style.width = Math.max(1, width) + 'px';
    ime.style.height = Math.max(1, height) + 'px';
    // Within the tap's own handler, so that a phone shows its keyboard.
    if (document.activeElement !== ime) ime.focus({ preventScroll: true });
  };

  window.addEventListener('resize', function () { if (ready) M.kaldoraMeasure(); });

  // --- Pointer and touch ----------------------------------------------------
  // Touches come as touches only: the browser's mouse events made from them
  // are not wanted (preventDefault on touch events stops them).
  canvas.addEventListener('mousemove', function (e) { if (ready) M._kaldora_web_pointer(0, e.clientX, e.clientY, e.button); });
  canvas.addEventListener('mousedown', function (e) {
    if (!ready) return;
    e.preventDefault();  // the canvas keeps the focus the program gives
    M._kaldora_web_pointer(1, e.clientX, e.clientY, e.button);
  });
  window.addEventListener('mouseup', function (e) { if (ready) M._kaldora_web_pointer(2, e.clientX, e.clientY, e.button); });
  canvas.addEventListener('mouseleave', function () { if (ready) M._kaldora_web_pointer(3, 0, 0, 0); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.addEventListener('wheel', function (e) {
    if (!ready) return;
    e.preventDefault();
    M._kaldora_web_wheel(e.clientX, e.clientY, e.deltaY < 0 ? 3 : e.deltaY > 0 ? -3 : 0);
  }, { passive: false });
  function forwardTouches(kind) {
    return function (e) {
      if (!ready) return;
      e.preventDefault();
      for (const t of e.changedTouches) M._kaldora_web_touch(kind, t.identifier, t.clientX, t.clientY);
    };
  }
  canvas.addEventListener('touchstart', forwardTouches(0), { passive: false });
  canvas.addEventListener('touchmove', forwardTouches(1), { passive: false });
  canvas.addEventListener('touchend', forwardTouches(2), { passive: false });
  canvas.addEventListener('touchcancel', forwardTouches(2), { passive: false });
  window.addEventListener('blur', function () { if (ready) M._kaldora_web_blur(); });

  // --- Keys and text --------------------------------------------------------
  function modifiers(e) { return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0); }
  function charCode(e) {
    if (e.key.length === 1) return e.key.codePointAt(0);
    return { Enter: 13, Backspace: 8, Tab: 9, Escape: 27 }[e.key] || 0;
  }
  function forwardKey(down) {
    return function (e) {
      // 229: the key went to an input method, whose text comes as composition.
      if (!ready || e.isComposing || e.keyCode === 229) return;
      M._kaldora_web_key(down ? 1 : 0, e.keyCode, charCode(e), modifiers(e));
      // Outside the text field the game has the keys to itself.
      if (e.target !== ime || e.key === 'Tab' || e.key === 'Enter') e.preventDefault();
    };
  }
  window.addEventListener('keydown', forwardKey(true));
  window.addEventListener('keyup', forwardKey(false));
  function withString(text, call) {
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    try { call(pointer); } finally { _free(pointer); }
  }
  ime.addEventListener('compositionupdate', function (e) {
    if (ready) withString(e.data || '', function (p) { M._kaldora_web_composition(p, -1); });
  });
  ime.addEventListener('compositionend', function (e) {
    if (!ready) return;
    withString('', function (p) { M._kaldora_web_composition(p, -1); });
    if (e.data) withString(e.data, function (p) { M._kaldora_web_text(p); });
    ime.value = '';
  });
  ime.addEventListener('input', function (e) {
    if (!ready || e.isComposing) return;
    // Typed characters; deletions come as Backspace keys.
    if (e.inputType === 'insertText' && e.data) withString(e.data, function (p) { M._kaldora_web_text(p); });
    ime.value = '';
  });

  // --- HTTP -----------------------------------------------------------------
  M.kaldoraFetch = function (id, method, url, headerLines, body, timeoutMs) {
    const controller = new AbortController();
    const headers = new Headers();
    for (const line of headerLines.split('\r\n')) {
      const colon = line.indexOf(': ');
      if (colon > 0) headers.append(line.slice(0, colon), line.slice(colon + 2));
    }
    fetches.set(id, controller);
    const timer = timeoutMs > 0 ? setTimeout(function () { controller.abort(); }, timeoutMs) : 0;
    const options = { method: method, headers: headers, signal: controller.signal, credentials: 'same-origin' };
    if (method === 'POST') options.body = body;
    fetch(url, options).then(function (answer) {
      return answer.arrayBuffer().then(function (bytes) {
        let lines = '';
        answer.headers.forEach(function (value, name) { lines += name + ': ' + value + '\r\n'; });
        end(id, answer.status, lines, new Uint8Array(bytes), '');
      });
    }).catch(function (error) {
      end(id, 0, '', new Uint8Array(0), String(error && error.message || error));
    }).finally(function () { if (timer) clearTimeout(timer); });
  };
  function end(id, statusCode, headerLines, bytes, error) {
    if (!fetches.delete(id)) return;  // aborted
    const body = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, body);
    withString(headerLines, function (h) {
      withString(error, function (e) { M._kaldora_http_end(id, statusCode, h, body, bytes.length, e); });
    });
    _free(body);
  }
  M.kaldoraFetchAbort = function (id) {
    const controller = fetches.get(id);
    if (!controller) return;
    fetches.delete(id);
    controller.abort();
  };

  return M;
})());
