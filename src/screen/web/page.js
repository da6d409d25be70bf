// The page's side of the web host: the canvas, the keyboard and focus, the
// toolbar, the touch keys, the beep, the end screen and the deterministic
// mode. The program calls Module.tropfPage (web_host.cpp, web_main.cpp); the
// page's handlers call the program's exported functions, which run while the
// program sleeps.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const screenBox = $('screen');
  const ctx = canvas.getContext('2d', { alpha: false });
  const pageCanvas = document.createElement('canvas');  // the emulated page, one pixel per pixel
  const pageCtx = pageCanvas.getContext('2d');
  const bigCanvas = document.createElement('canvas');  // the page enlarged by the whole factors
  const bigCtx = bigCanvas.getContext('2d');
  const wakeChannel = new MessageChannel();

  // ---- Page parameters --------------------------------------------------------
  const params = new URLSearchParams(location.search);
  const known = ['turbo', 'speed', 'square-pixels', 'scale', 'script', 'clock'];
  for (const name of params.keys()) {
    if (!known.includes(name)) console.warn('tropfmeister: unknown page parameter "' + name + '" ignored');
  }
  const squarePixels = params.has('square-pixels');
  const fixedScale = params.has('scale') ? Number(params.get('scale')) : 0;
  const options = [];
  if (params.has('turbo')) options.push('--turbo');
  if (squarePixels) options.push('--square-pixels');
  if (params.has('scale')) options.push('--scale', params.get('scale'));
  if (params.has('speed')) options.push('--speed', params.get('speed'));

  const page = {
    running: false,
    clockOffsetMs: 0,  // tests jump the clock with this
    waker: null,
    pageW: 0,
    pageH: 0,
    mode: 0,
    audio: null,
    shotNumber: 0,
    lineEntry: false,
    touch: matchMedia('(pointer: coarse)').matches,
  };

  // ---- What the program calls ---------------------------------------------------
  Module.tropfPage = {
    now: () => performance.now() + page.clockOffsetMs,
    timeOfDayCentis: (offsetMs) => {
      const d = new Date(Date.now() + offsetMs);
      return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 + Math.floor(d.getMilliseconds() / 10);
    },
    sleep: (ms, wakeUp) => {
      let done = false;
      let timer = 0;
      const wake = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        page.waker = null;
        wakeUp();
      };
      page.waker = wake;
      if (ms <= 0) {
        wakeChannel.port1.onmessage = wake;
        wakeChannel.port2.postMessage(0);
      } else {
        timer = setTimeout(wake, ms);
      }
    },
    present: (ptr, w, h, mode, first, last) => {
      page.mode = mode;
      $('saver-keys').hidden = mode !== 7;
      if (w === 0) {
        page.pageW = page.pageH = 0;
        draw();
        return;
      }
      const resized = pageCanvas.width !== w || pageCanvas.height !== h;
      if (resized) {
        pageCanvas.width = w;
        pageCanvas.height = h;
      }
      const whole = resized || page.pageW !== w || (first === 0 && last === h - 1);
      const rows = whole ? [0, h - 1] : [first, last];
      const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4), w, h);
      pageCtx.putImageData(image, 0, 0, 0, rows[0], w, rows[1] - rows[0] + 1);
      page.pageW = w;
      page.pageH = h;
      if (window.tropfmeister.firstPictureMs === null) window.tropfmeister.firstPictureMs = performance.now();
      draw(whole ? null : rows);
    },
    beep: () => {
      const a = page.audio;
      if (!a || a.state !== 'running') return;  // no user gesture yet: silent
      const t = a.currentTime;
      const osc = a.createOscillator();
      const gain = a.createGain();
      osc.type = 'square';
      osc.frequency.value = 800;
      gain.gain.setValueAtTime(0, t);
      gain.gain.linearRampToValueAtTime(0.15, t + 0.005);
      gain.gain.setValueAtTime(0.15, t + 0.245);
      gain.gain.linearRampToValueAtTime(0, t + 0.25);
      osc.connect(gain).connect(a.destination);
      osc.start(t);
      osc.stop(t + 0.25);
    },
    lineEntry: (on) => {
      page.lineEntry = on;
      const input = $('numeric');
      if (on && page.touch && !$('keys').hidden) {
        input.value = '';
        input.focus({ preventScroll: true });
      } else if (!on && document.activeElement === input) {
        canvas.focus({ preventScroll: true });
      }
    },
    speed: (title) => { document.title = title; },
    paused: (on) => $('pause').setAttribute('aria-pressed', on ? 'true' : 'false'),
    ended: (status) => {
      page.running = false;
      console.log('tropfmeister: exit status ' + status);
      window.tropfmeister.status = status;
      window.tropfmeister.ended = true;
      if (window.tropfmeister.replay) {
        showShots();
        return;
      }
      page.pageW = 0;
      draw();
      $('end').hidden = false;
      $('restart').focus();
    },
    fail: (message) => showMessage('Tropfmeister kann nicht starten: ' + message),
    shot: (name, ptr, w, h) => {
      window.tropfmeister.shots.push({ name, width: w, height: h, rgba: HEAPU8.slice(ptr, ptr + w * h * 4) });
    },
  };

  function showMessage(text) {
    const m = $('message');
    m.textContent = text;
    m.hidden = false;
    console.warn('tropfmeister: ' + text);
  }

  // ---- The picture: the window's rule, sharp and 4:3 ------------------------------
  function place(outW, outH) {
    const p = Module._tropf_place(outW, outH, page.pageW, page.pageH, squarePixels ? 1 : 0) >> 2;
    const v = HEAP32.subarray(p, p + 6);
    return { x: v[0], y: v[1], w: v[2], h: v[3], fx: v[4], fy: v[5] };
  }

  // Draws the page into its place: all of it with the black around it, or
  // only the rows first..last of the page (rows = [first, last]) where the
  // picture stands where it stood.
  let drawnFor = '';

  function draw(rows) {
    const p = page.pageW === 0 || canvas.width === 0 ? null : place(canvas.width, canvas.height);
    const where = p ? [canvas.width, canvas.height, page.pageW, page.pageH, p.x, p.y, p.w, p.h].join() : '';
    const whole = !rows || where !== drawnFor;
    if (whole) {
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      drawnFor = where;
    }
    if (!p || p.w <= 0 || p.h <= 0) return;
    const [first, last] = whole ? [0, page.pageH - 1] : rows;
    const bigW = page.pageW * p.fx;
    const bigH = page.pageH * p.fy;
    ctx.save();
    if (!whole) {
      // The canvas rows those page rows reach, with one page row more on each
      // side for the smoothing: the same pixels as a whole picture there.
      const top = Math.max(p.y, p.y + Math.floor(((first - 1) * p.h) / page.pageH));
      const bottom = Math.min(p.y + p.h, p.y + Math.ceil(((last + 2) * p.h) / page.pageH));
      ctx.beginPath();
      ctx.rect(p.x, top, p.w, bottom - top);
      ctx.clip();
    }
    if (bigW === p.w && bigH === p.h) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(pageCanvas, 0, 0, page.pageW, page.pageH, p.x, p.y, p.w, p.h);
    } else {
      // Enlarged by the whole factors without smoothing; only the rest is smoothed.
      if (bigCanvas.width !== bigW || bigCanvas.height !== bigH) {
        bigCanvas.width = bigW;
        bigCanvas.height = bigH;
      }
      bigCtx.imageSmoothingEnabled = false;
      const n = last - first + 1;
      bigCtx.drawImage(pageCanvas, 0, first, page.pageW, n, 0, first * p.fy, bigW, n * p.fy);
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'low';
      // Only the enlarged rows around the change are read (two more on each
      // side, beyond the clip), on the whole picture's scale: the same pixels.
      const from = Math.max(0, (first - 2) * p.fy);
      const to = Math.min(bigH, (last + 3) * p.fy);
      const scale = p.h / bigH;
      ctx.drawImage(bigCanvas, 0, from, bigW, to - from, p.x, p.y + from * scale, p.w, (to - from) * scale);
    }
    ctx.restore();
  }

  function fitCanvas(deviceW, deviceH) {
    if (canvas.width !== deviceW || canvas.height !== deviceH) {
      canvas.width = deviceW;
      canvas.height = deviceH;
    }
    draw();
  }

  if (fixedScale >= 1 && fixedScale <= 16) {
    screenBox.classList.add('fixed');
    canvas.style.width = 640 * fixedScale + 'px';
    canvas.style.height = 480 * fixedScale + 'px';
  }
  // The canvas keeps one pixel per device pixel: through resizes, full screen
  // and changes of the pixel density (a window moved to another screen, zoom).
  function refit(entry) {
    const r = canvas.getBoundingClientRect();
    const w = Math.round(r.width * devicePixelRatio);
    const h = Math.round(r.height * devicePixelRatio);
    // The device-pixel box is exact where the density is fractional; an
    // emulated density leaves it at CSS pixels, so it counts only where it agrees.
    const box = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (box && Math.abs(box.inlineSize - w) <= 2 && Math.abs(box.blockSize - h) <= 2) {
      fitCanvas(box.inlineSize, box.blockSize);
    } else {
      fitCanvas(w, h);
    }
  }
  const observer = new ResizeObserver((entries) => refit(entries[entries.length - 1]));
  try {
    observer.observe(canvas, { box: 'device-pixel-content-box' });
  } catch (e) {
    observer.observe(canvas);  // without device-pixel boxes: CSS size times the density
  }
  function watchDensity() {
    matchMedia('(resolution: ' + devicePixelRatio + 'dppx)').addEventListener('change', () => {
      refit(null);
      watchDensity();
    }, { once: true });
  }
  watchDensity();

  // ---- Waking the program for an event ------------------------------------------
  function wakeSoon() {
    const wake = page.waker;
    if (wake) Promise.resolve().then(wake);
  }

  function startAudio() {
    try {
      if (!page.audio) page.audio = new AudioContext();
      if (page.audio.state === 'suspended') page.audio.resume();
    } catch (e) {
      page.audio = null;  // no Web Audio: the beep stays silent
    }
  }

  function withString(text, use) {
    const n = lengthBytesUTF8(text) + 1;
    const ptr = Module._malloc(n);
    stringToUTF8(text, ptr, n);
    try {
      return use(ptr);
    } finally {
      Module._free(ptr);
    }
  }

  function flagsOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) | (e.repeat ? 16 : 0);
  }

  // Host chords (chords.h's order).
  const kChordFullscreen = 1;
  const kChordScreenshot = 3;

  function onKeyDown(e) {
    startAudio();
    if (!page.running) return;
    const verdict = withString(e.key, (k) => withString(e.code, (c) => Module._tropf_key_down(k, c, flagsOf(e))));
    if ((verdict & 1) !== 0) return;  // the browser's own shortcut
    e.preventDefault();
    const chord = verdict >> 4;
    if (chord === kChordFullscreen) toggleFullscreen();
    if (chord === kChordScreenshot) screenshot();
    wakeSoon();
  }

  function onKeyUp(e) {
    if (!page.running) return;
    withString(e.key, (k) => withString(e.code, (c) => Module._tropf_key_up(k, c, flagsOf(e))));
    e.preventDefault();
  }

  canvas.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('keyup', onKeyUp);
  canvas.addEventListener('blur', () => {
    if (page.running) Module._tropf_focus_lost();
  });
  canvas.addEventListener('pointerdown', () => {
    startAudio();
    canvas.focus({ preventScroll: true });
  });
  document.addEventListener('visibilitychange', () => {
    if (page.running && !document.hidden) {
      Module._tropf_redraw();
      wakeSoon();
    }
  });

  // ---- Toolbar ------------------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (screenBox.requestFullscreen) {
      screenBox.requestFullscreen().catch((err) => console.warn('tropfmeister: no full screen: ' + err.message));
    }
    canvas.focus({ preventScroll: true });
  }

  function screenshot() {
    if (!page.running) return;
    const ptr = Module._tropf_screenshot();
    const w = Module._tropf_frame_width();
    const h = Module._tropf_frame_height();
    if (ptr === 0 || w === 0) return;
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.slice(ptr, ptr + w * h * 4).buffer), w, h), 0, 0);
    const name = 'tropfmeister-' + String(++page.shotNumber).padStart(3, '0') + '.png';
    c.toBlob((blob) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    }, 'image/png');
  }

  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('shot').addEventListener('click', () => {
    screenshot();
    canvas.focus({ preventScroll: true });
  });
  $('pause').addEventListener('click', () => {
    if (page.running) {
      Module._tropf_toggle_pause();
      wakeSoon();
    }
    canvas.focus({ preventScroll: true });
  });
  $('restart').addEventListener('click', () => location.reload());

  // ---- Touch keys and the number keyboard ----------------------------------------
  function showTouchKeys(on) {
    $('keys').hidden = !on;
    $('touch').setAttribute('aria-pressed', on ? 'true' : 'false');
  }
  showTouchKeys(page.touch);
  $('touch').addEventListener('click', () => showTouchKeys($('keys').hidden));
  window.addEventListener('touchstart', () => {
    if (!page.touch) {
      page.touch = true;
      showTouchKeys(true);
    }
  }, { once: true, passive: true });
  for (const b of document.querySelectorAll('#keys button')) {
    b.addEventListener('click', (e) => {
      startAudio();
      if (!page.running) return;
      withString(b.dataset.key, (k) => Module._tropf_press(k));
      wakeSoon();
      // A tap gives the keyboard back to the canvas; a keyboard user stays on the button.
      if (e.detail > 0 && !page.lineEntry) canvas.focus({ preventScroll: true });
    });
  }
  const numeric = $('numeric');
  numeric.addEventListener('input', () => {
    if (page.running && numeric.value) withString(numeric.value, (t) => Module._tropf_type(t));
    numeric.value = '';
    wakeSoon();
  });
  numeric.addEventListener('keydown', (e) => {
    const named = { Enter: 'Enter', Backspace: 'Backspace', Escape: 'Esc' }[e.key];
    if (!named || !page.running) return;
    e.preventDefault();
    withString(named, (k) => Module._tropf_press(k));
    wakeSoon();
  });

  // ---- Start ------------------------------------------------------------------------
  window.tropfmeister = {
    shots: [],
    status: null,
    firstPictureMs: null,  // when the first page reached the canvas, since the page's start
    ended: false,
    replay: params.has('script'),
    machineMs: () => Module._tropf_machine_ms(),
    takeKeys: () => UTF8ToString(Module._tropf_take_keys()),
    jumpClock: (ms) => { page.clockOffsetMs += ms; },
  };

  function showShots() {
    const shots = window.tropfmeister.shots;
    const last = shots[shots.length - 1];
    if (last) {
      pageCanvas.width = last.width;
      pageCanvas.height = last.height;
      pageCtx.putImageData(new ImageData(new Uint8ClampedArray(last.rgba.buffer), last.width, last.height), 0, 0);
      page.pageW = last.width;
      page.pageH = last.height;
      draw();
    }
    const end = $('end');
    $('end-line').textContent = 'Skript abgespielt: ' + shots.length + ' Bild(er), Status ' + window.tropfmeister.status + '.';
    end.hidden = false;
  }

  Module.noInitialRun = true;
  Module.onAbort = (what) => showMessage('Das Programm ist abgebrochen (' + what + ').');
  Module.onRuntimeInitialized = () => {
    if (!params.has('script')) {
      page.running = true;
      canvas.focus({ preventScroll: true });
      callMain(options);
      return;
    }
    const url = params.get('script');
    if (!url) {
      showMessage('?script= nennt kein Skript.');
      return;
    }
    const replay = ['--replay'];
    fetch(url)
      .then((r) => {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.text();
      })
      .then((text) => {
        replay.push(text);
        if (params.has('clock')) replay.push('--clock', params.get('clock'));
        callMain(replay);
      })
      .catch((err) => showMessage('das Skript "' + url + '" ist nicht zu laden (' + err.message + ').'));
  };
  canvas.focus({ preventScroll: true });
})();
