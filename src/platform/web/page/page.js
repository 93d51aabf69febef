// The page around the calculator: the host of the WebAssembly module
// (vlHost, whose calls web_host.h lists) and the user's side of it: the
// canvas and its scale, the screen's rows as text, the keyboard, the phone's
// on-screen keyboard, the button bar, the sound device, the printout and the
// end of the program.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const display = $('display');
  const canvas = $('screen');
  const blinkLayer = $('blinking');
  const painters = [canvas.getContext('2d', {alpha: false}), blinkLayer.getContext('2d')];
  const textLayer = $('text');
  const spoken = $('spoken');
  const typing = $('typing');
  const bar = $('bar');
  const printout = $('printout');
  const printed = $('printed');
  const endPanel = $('end');

  let calculator = null;  // the module, once it runs
  let ended = false;

  // The text mode asked for in the address (?mode=40x25); 80x25 otherwise.
  const kModes = ['80x25', '80x43', '80x50', '40x25', '40x43', '40x50'];
  const askedMode = new URLSearchParams(location.search).get('mode');
  const mode = kModes.includes(askedMode) ? askedMode : '80x25';
  const [columns, rows] = mode.split('x').map(Number);

  // --- The canvas's scale ------------------------------------------------

  // Whole screen pixels per dot while the page fits at its own size or
  // larger, so that the dots stay crisp on any display; below its own size
  // (a phone held upright) it is scaled to fit, smoothed.
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const room = display.parentElement.getBoundingClientRect();
    const width = Math.max(room.width, 1);
    const height = Math.max(window.innerHeight - bar.offsetHeight - 24, 1);
    const fit = Math.min(width / canvas.width, height / canvas.height);
    let scale;
    let smooth = false;
    if (fit >= 1) {
      const whole = Math.max(1, Math.floor(Math.min(width * ratio / canvas.width,
                                                    height * ratio / canvas.height)));
      scale = whole / ratio;
    } else {
      scale = width / canvas.width;
      smooth = true;
    }
    const cssWidth = canvas.width * scale;
    const cssHeight = canvas.height * scale;
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.classList.toggle('smooth', smooth);
    blinkLayer.classList.toggle('smooth', smooth);
    display.style.width = cssWidth + 'px';
    display.style.height = cssHeight + 'px';
    fitText(cssWidth, cssHeight);
  }

  // The text lies over the canvas, invisible, one row over each row of
  // cells, each character over its cell, so that a selection covers the
  // cells it shows.
  function fitText(cssWidth, cssHeight) {
    const rowHeight = cssHeight / rows;
    const cellWidth = cssWidth / columns;
    textLayer.style.fontSize = (rowHeight * 0.8) + 'px';
    textLayer.style.lineHeight = rowHeight + 'px';
    const probe = document.createElement('span');
    probe.textContent = 'M'.repeat(columns);
    probe.className = 'probe';
    textLayer.appendChild(probe);
    const natural = probe.getBoundingClientRect().width / columns;
    probe.remove();
    textLayer.style.setProperty('--stretch', natural > 0 ? String(cellWidth / natural) : '1');
  }

  window.addEventListener('resize', layOut);

  // --- The cursor and the blink -----------------------------------------

  // The cursor is a box over the canvas, placed in shares of the canvas so
  // that it scales with it. The blink is the VGA's, from the blink clock's
  // start: the cursor shown for 8 frames of 70 Hz and hidden for 8, the
  // layer of blinking cells shown for 16 and hidden for 16; animations of
  // their opacity, which the compositor runs: no task of the page, no
  // repaint of a canvas.
  const cursor = $('cursor');
  const kFrame = 1000 / 70;  // ms
  const kOnThenOff = [{opacity: 1}, {opacity: 1, offset: 0.5}, {opacity: 0, offset: 0.5},
                      {opacity: 0}];
  let blinks = [];

  function showCursor(box) {
    cursor.hidden = !box.visible;
    if (!box.visible) return;
    const share = (dots, of) => (dots * 100 / of) + '%';
    cursor.style.left = share(box.x, canvas.width);
    cursor.style.top = share(box.y, canvas.height);
    cursor.style.width = share(box.width, canvas.width);
    cursor.style.height = share(box.height, canvas.height);
    cursor.style.backgroundColor = '#' + box.rgb.toString(16).padStart(6, '0');
  }

  function setBlinking(running, elapsed) {
    for (const blink of blinks) blink.cancel();
    blinks = [];
    if (!running) return;
    const startTime = performance.now() - elapsed;
    for (const [element, frames] of [[cursor, 16], [blinkLayer, 32]]) {
      const blink = element.animate(kOnThenOff, {duration: frames * kFrame, iterations: Infinity});
      blink.startTime = startTime;
      blinks.push(blink);
    }
  }

  // --- The screen's rows as text ----------------------------------------

  let shownRows = [];

  // The rows' texts from the module; the changes go into the text layer,
  // and what is new is said (the live region): a row that changed in place
  // is said whole, or only its new end when it grew (what is typed); rows
  // that scrolled up (`scrolled` of them since the last call) are not said
  // again.
  function mirrorRows(text, scrolled) {
    const next = text.split('\n');
    const said = [];
    for (let i = 0; i < next.length; ++i) {
      // The key line (the last row) never scrolls.
      const from = i < next.length - 1 ? i + scrolled : i;
      const before = from < shownRows.length - 1 || i === next.length - 1 ? shownRows[from] || '' : '';
      if (next[i] === before || next[i].trim() === '') continue;
      said.push(before !== '' && next[i].startsWith(before) ? next[i].slice(before.length)
                                                             : next[i]);
    }
    while (textLayer.children.length < next.length) {
      textLayer.appendChild(document.createElement('div'));
    }
    while (textLayer.children.length > next.length) textLayer.lastChild.remove();
    for (let i = 0; i < next.length; ++i) {
      const row = textLayer.children[i];
      if (row.textContent !== next[i]) row.textContent = next[i];
    }
    shownRows = next;
    for (const words of said) say(words);
  }

  function say(words) {
    const line = document.createElement('p');
    line.textContent = words;
    spoken.appendChild(line);
    while (spoken.children.length > 40) spoken.firstChild.remove();
  }

  // --- The keyboard --------------------------------------------------------

  const kFlags = {released: 1, ctrl: 2, alt: 4, shift: 8, numLock: 16, capsLock: 32, scrollLock: 64};

  // What a key event of the browser's names, for the keys an on-screen
  // keyboard sends without a place (its `code` empty).
  const kKeysByName = {
    Enter: 'Enter', Backspace: 'Backspace', Tab: 'Tab', Escape: 'Escape', Delete: 'Delete',
    Insert: 'Insert', Home: 'Home', End: 'End', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight',
    ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', PageUp: 'PageUp', PageDown: 'PageDown',
  };

  function flagsOf(event, released) {
    let flags = released ? kFlags.released : 0;
    if (event.ctrlKey) flags |= kFlags.ctrl;
    if (event.altKey) flags |= kFlags.alt;
    if (event.shiftKey) flags |= kFlags.shift;
    if (event.getModifierState) {
      if (event.getModifierState('NumLock')) flags |= kFlags.numLock;
      if (event.getModifierState('CapsLock')) flags |= kFlags.capsLock;
      if (event.getModifierState('ScrollLock')) flags |= kFlags.scrollLock;
    }
    return flags;
  }

  // The one character a key typed, or 0 (a key's name, a dead key).
  function characterOf(event) {
    const key = event.key;
    if (typeof key !== 'string') return 0;
    const point = key.codePointAt(0);
    return point !== undefined && key.length === String.fromCodePoint(point).length ? point : 0;
  }

  // A selection of the screen's text is copied with Ctrl+C (or Ctrl+Insert)
  // by the browser, not typed: the break would end the program.
  function copying(event) {
    if (!event.ctrlKey || (event.code !== 'KeyC' && event.code !== 'Insert')) return false;
    const selection = window.getSelection();
    return selection && !selection.isCollapsed &&
           textLayer.contains(selection.anchorNode) && selection.toString() !== '';
  }

  function onKey(event, released) {
    if (!calculator || ended || event.isComposing || event.keyCode === 229) return;
    if (event.target && event.target.closest && event.target.closest('#printout, #end')) return;
    if (copying(event)) return;
    let code = event.code;
    if (!code && kKeysByName[event.key]) code = kKeysByName[event.key];
    const usage = VL_KEY_USAGES[code] || 0;
    const character = released ? 0 : characterOf(event);
    if (usage === 0 && character === 0) return;
    event.preventDefault();
    startSound();
    calculator._vl_key(usage, character, flagsOf(event, released));
  }

  window.addEventListener('keydown', (event) => onKey(event, false));
  window.addEventListener('keyup', (event) => onKey(event, true));

  // A key of the bar, pressed and released: `code` with the modifiers named.
  function pressKey(code, modifiers) {
    if (!calculator || ended) return;
    startSound();
    const usage = VL_KEY_USAGES[code];
    let flags = 0;
    for (const m of modifiers) flags |= kFlags[m];
    calculator._vl_key(usage, 0, flags);
    calculator._vl_key(usage, 0, flags | kFlags.released);
  }

  // --- The phone's on-screen keyboard ------------------------------------

  // A touch on the screen gives the focus to the (invisible) input element,
  // which opens the on-screen keyboard; what it types comes as input events.
  // The input holds one blank, so that Backspace always has something to
  // delete and is reported.
  const kSentinel = ' ';
  function resetTyping() {
    typing.value = kSentinel;
    typing.setSelectionRange(1, 1);
  }
  let lastPointer = 'mouse';
  display.addEventListener('pointerdown', (event) => {
    startSound();
    lastPointer = event.pointerType;
  });
  // After the tap's own focus change, still inside the gesture.
  display.addEventListener('click', () => {
    if (lastPointer !== 'touch' && lastPointer !== 'pen') return;
    typing.focus({preventScroll: true});
    resetTyping();
  });
  typing.addEventListener('beforeinput', (event) => {
    if (!calculator || ended) return;
    event.preventDefault();
    if (event.inputType === 'deleteContentBackward') {
      pressKey('Backspace', []);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      pressKey('Enter', []);
    } else if (event.data) {
      startSound();
      for (const c of event.data) calculator._vl_type(c.codePointAt(0));
    }
    resetTyping();
  });
  typing.addEventListener('input', resetTyping);

  // --- The button bar ----------------------------------------------------

  // The bar's buttons keep the focus where it was (the on-screen keyboard
  // stays open).
  bar.addEventListener('mousedown', (event) => event.preventDefault());
  bar.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button || !calculator || ended) return;
    const action = button.dataset.action;
    if (action === 'break') {
      startSound();
      calculator._vl_break();
    } else if (action === 'printout') {
      showPrintout(true);
    } else if (button.dataset.key) {
      pressKey(button.dataset.key, (button.dataset.modifiers || '').split(' ').filter(Boolean));
    }
  });

  // --- The printout ----------------------------------------------------

  let printedText = '';

  function print(text) {
    printedText += text.replace(/\r\n?/g, '\n');
    printed.textContent = printedText;
    $('printout-button').hidden = false;
    return true;
  }

  function finishPrintJob() {
    if (printedText !== '' && !printedText.endsWith('\n\f\n')) print('\n\f\n');
  }

  function showPrintout(shown) {
    printout.hidden = !shown;
    if (shown) $('printout-close').focus();
  }

  $('printout-close').addEventListener('click', () => {
    showPrintout(false);
    display.focus();
  });
  $('printout-save').addEventListener('click', () => {
    const file = new Blob([printedText.replace(/\f/g, '')], {type: 'text/plain;charset=utf-8'});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = 'vornellumbrik-printout.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
  $('printout-print').addEventListener('click', () => window.print());

  // --- The end ------------------------------------------------------

  function end(status, words) {
    ended = true;
    document.body.dataset.exitStatus = String(status);
    $('end-words').textContent = words;
    endPanel.hidden = false;
    $('again').focus();
    stopSound();
  }
  $('again').addEventListener('click', () => location.reload());

  // The module could not be had (the folder's page opened from disk, which
  // may fetch nothing beside it; a file missing on the server), or it
  // stopped without an end of its own: said under the screen, with the way
  // to try again.
  function aborted(reason) {
    if (ended) return;
    if (figures.firstPaintAt !== null) {
      end('', `The program has failed: ${reason}.`);
    } else if (location.protocol === 'file:') {
      end('', 'The calculator could not be started: this page loads its program from the web ' +
                  'server it is on. Opened from disk, open vornellumbrik.html.');
    } else {
      end('', `The calculator could not be started: ${reason}.`);
    }
  }

  // --- The sound -------------------------------------------------------

  const kRate = 48000;
  const kAudioLead = 1024;  // silence before a stream on the device: 21 ms
  // How long the device's clock may stand still while it holds samples of
  // a stream before the device is given up: before it has ever run (an
  // audio device that has to open first), and once it has.
  const kOpenPatience = 1000;  // ms
  const kPatience = 250;  // ms: the device holds a lead of 60 ms
  const sound = {
    context: null,
    node: null,
    ready: false,  // the worklet runs
    onDevice: false,  // the stream under way is the device's
    endsAt: 0,  // when the stream's samples will have been played: ms (host's clock) or s (device's)
    deviceTime: 0,  // the device's clock when last seen to move (s), and when that was (ms)
    deviceMovedAt: 0,
    stalledAt: null,  // the device's clock when it was last given up (s)
    givenUp: 0,  // how many times
    pushed: 0,  // samples the tone clock has run, on the device or not
  };

  // Browsers allow sound only after a gesture: the first key or touch.
  function startSound() {
    if (sound.context || !window.AudioContext) return;
    let context;
    try {
      context = new AudioContext({sampleRate: kRate, latencyHint: 'interactive'});
    } catch (e) {
      return;
    }
    sound.context = context;
    context.resume();
    if (!context.audioWorklet) return;  // not a secure context: silent
    // A data: address, not a blob: one: a page opened from disk has no
    // origin of its own, and the audio thread loads no blob of it.
    const source = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(VL_TONE_WORKLET);
    context.audioWorklet.addModule(source).then(() => {
      const node = new AudioWorkletNode(context, 'vornellumbrik-tone', {
        numberOfInputs: 0, outputChannelCount: [1],
        processorOptions: {lowWater: Math.round(0.035 * kRate)},
      });
      node.port.onmessage = (event) => {
        if (event.data.need) pumpSoon();
        if (event.data.capture) window.vornellumbrik.captured(event.data);
      };
      node.connect(context.destination);
      sound.node = node;
      sound.ready = true;
    }, () => {});
  }

  function stopSound() {
    if (sound.node) sound.node.port.postMessage({end: true});
  }

  let pumpQueued = false;
  let pumpTimer = null;
  let pumpDue = Infinity;
  const pumpChannel = new MessageChannel();
  pumpChannel.port1.onmessage = () => {
    pumpQueued = false;
    runPump();
  };

  function runPump() {
    if (pumpTimer !== null) {
      clearTimeout(pumpTimer);
      pumpTimer = null;
      pumpDue = Infinity;
    }
    if (calculator && !ended) calculator._vl_tone_pump();
  }

  // A task of its own, not a timer: timers are held back to 4 ms and more.
  function pumpSoon() {
    if (pumpQueued) return;
    pumpQueued = true;
    pumpChannel.port2.postMessage(0);
  }

  function pumpAfter(milliseconds) {
    const due = performance.now() + milliseconds;
    if (pumpQueued || due >= pumpDue) return;
    if (pumpTimer !== null) clearTimeout(pumpTimer);
    pumpDue = due;
    pumpTimer = setTimeout(() => {
      pumpTimer = null;
      pumpDue = Infinity;
      runPump();
    }, milliseconds);
  }

  // A stream plays on the device while its context runs; one that was
  // given up only once its clock has moved again since (a context resumed).
  function toneBeginStream() {
    const context = sound.context;
    sound.onDevice = sound.ready && context.state === 'running' &&
                     context.currentTime !== sound.stalledAt;
    if (sound.onDevice) {
      sound.node.port.postMessage({begin: true});
      sound.endsAt = context.currentTime;
      sound.deviceTime = context.currentTime;
      sound.deviceMovedAt = performance.now();
      tonePush(new Int16Array(kAudioLead));
    } else {
      sound.endsAt = performance.now();
    }
  }

  function tonePush(samples) {
    sound.pushed += samples.length;
    if (sound.onDevice) {
      const floats = new Float32Array(samples.length);
      for (let i = 0; i < samples.length; ++i) floats[i] = samples[i] / 32768;
      sound.node.port.postMessage({samples: floats}, [floats.buffer]);
      sound.endsAt = Math.max(sound.endsAt, sound.context.currentTime) + samples.length / kRate;
    } else {
      // The host's clock counts the samples off from the stream's start:
      // periods that fell due while the page was held up (its timers held
      // back in a tab in the background) are run when it comes back.
      sound.endsAt += samples.length * 1000 / kRate;
    }
  }

  // The watch over the device: one whose clock stands still while it holds
  // samples (a context suspended, an audio thread that stopped pulling) is
  // given up within its patience, and the host's clock takes over the
  // stream where the device's stood, what it held counted as played, so
  // that the tone clock and the dialogue waiting on it go on, silent.
  function watchDevice() {
    const context = sound.context;
    const now = performance.now();
    if (context.currentTime !== sound.deviceTime) {
      sound.deviceTime = context.currentTime;
      sound.deviceMovedAt = now;
      return;
    }
    const patience = sound.deviceTime > 0 ? kPatience : kOpenPatience;
    if (sound.endsAt <= context.currentTime || now - sound.deviceMovedAt <= patience) return;
    const held = (sound.endsAt - context.currentTime) * 1000;
    sound.node.port.postMessage({cut: true});
    sound.onDevice = false;
    sound.stalledAt = context.currentTime;
    sound.endsAt = now + held;
    ++sound.givenUp;
  }

  // Negative when the host's clock has passed the stream's end: the pump
  // catches up.
  function toneSamplesAhead() {
    if (sound.onDevice) watchDevice();
    if (sound.onDevice) {
      return Math.max(0, sound.endsAt - sound.context.currentTime) * kRate;
    }
    return (sound.endsAt - performance.now()) * kRate / 1000;
  }

  function toneCut() {
    if (sound.onDevice) sound.node.port.postMessage({cut: true});
    sound.endsAt = sound.onDevice ? sound.context.currentTime : performance.now();
  }

  function toneEndStream() {
    if (sound.onDevice) sound.node.port.postMessage({end: true});
  }

  // --- The host ------------------------------------------------------

  const host = {
    batch: false,
    setCanvasSize(width, height) {
      // The page starts at 80x25's size, laid out already: a canvas given
      // its own size again would be cleared and laid out for nothing.
      if (canvas.width === width && canvas.height === height) return;
      for (const layer of [canvas, blinkLayer]) {
        layer.width = width;
        layer.height = height;
      }
      layOut();
    },
    paint(layer, rgba, x, y, width, height) {
      painters[layer].putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), x, y);
      figures.painted();
    },
    showCursor,
    setBlinking,
    mirrorRows,
    readInput() {
      return 0;
    },
    writeOutput() {
      return null;
    },
    sayError(line) {
      console.error(line);
    },
    print,
    finishPrintJob,
    environment() {
      return null;
    },
    ended: end,
    tonePumpSoon: pumpSoon,
    tonePumpAfter: pumpAfter,
    toneBeginStream,
    tonePush,
    toneSamplesAhead,
    toneCut,
    toneEndStream,
  };

  // What the page's figures read: when the first picture was painted (after
  // the page began to load), how many spans were painted, and for each key
  // press the time from the key to the frame that shows what it changed.
  const figures = {
    firstPaintAt: null,
    paints: 0,
    keyAt: null,
    keyToFrame: [],
    painted() {
      ++figures.paints;
      if (figures.firstPaintAt === null) figures.firstPaintAt = performance.now();
      if (figures.keyAt === null) return;
      const keyAt = figures.keyAt;
      figures.keyAt = null;
      requestAnimationFrame((frameAt) => figures.keyToFrame.push(frameAt - keyAt));
    },
  };
  window.addEventListener('keydown', (event) => {
    figures.keyAt = event.timeStamp;
  }, true);

  // What the page's tests and figures read (window.vornellumbrik).
  window.vornellumbrik = {mode, sound, figures, captured() {}};

  const args = mode === '80x25' ? [] : ['--window=' + mode];
  const moduleObject = {
    vlHost: host,
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
  };
  calculator = moduleObject;  // the exports are on it before main runs
  // The module first: its WebAssembly compiles while the page is laid out.
  moduleObject.onAbort = (what) => aborted(String(what));
  createVornellumbrik(moduleObject).catch((error) => aborted(String((error && error.message) || error)));
  layOut();
  display.focus();
})();
