// The page around the program: starts it on the first click or key (browsers allow sound only
// after one), hands it the keyboard, shows its frames on the canvas, plays its sound, and keeps
// its form folder in the browser's storage so that no confirmed answer is lost.
(() => {
'use strict';

const WIDTH = 720, HEIGHT = 400;          // the VGA picture, one pixel a dot
const SHOWN_WIDTH = 720, SHOWN_HEIGHT = 540; // as a 4:3 monitor shows it
const FOLDER = '/forms';
const START_LINE = 'Click or press a key to start';

// The options are the words of the address after '?', in any case: ?NOVGA&NOSOUND.
const options = decodeURIComponent(location.search.slice(1)).split(/[^A-Za-z0-9]+/)
  .filter((word) => word.length > 0);
const soundWanted = !options.some((word) => word.toUpperCase() === 'NOSOUND');

const screenCanvas = document.getElementById('screen');
const typing = document.getElementById('typing');
const statusLine = document.getElementById('status');
const againButton = document.getElementById('again');
const formsBox = document.getElementById('forms');

// The picture is drawn dot for dot here and enlarged onto the visible canvas.
const picture = document.createElement('canvas');
picture.width = WIDTH;
picture.height = HEIGHT;
const pictureContext = picture.getContext('2d');
const screenContext = screenCanvas.getContext('2d');

// What the tests and benchmarks read.
const state = window.ravivozu = {
  phase: 'loading',      // loading, ready, running, ended
  exitCode: null,
  endedAt: null,         // when the last run ended (performance.now)
  runs: 0,
  saves: 0,              // completed saves of the form folder to the browser's storage
  saving: false,         // a save is under way or asked for
  storageError: null,
  startedAt: null,       // the click or key that started the last run (performance.now)
  firstFrameAt: null,    // the first frame of that run on the canvas
  firstPictureAt: null,  // its first frame that shows more than a cursor
  framesDrawn: 0,
  audio: null,           // { rate, played, underruns, peak, loudest } while there is sound
  // The text page as it is now, and the picture as drawn dot for dot (a PNG data URL).
  screenText: () => Module.UTF8ToString(Module._ravivozu_screen_text()),
  picture: () => picture.toDataURL('image/png'),
};

// The module's functions are called directly: ccall, called while the run waits, hands back
// a promise. A string goes in as a copy on the module's heap.
function withString(text, call) {
  const size = Module.lengthBytesUTF8(text) + 1;
  const pointer = Module._malloc(size);
  Module.stringToUTF8(text, pointer, size);
  try {
    return call(pointer);
  } finally {
    Module._free(pointer);
  }
}

function answer(pointer) {
  return Module.UTF8ToString(pointer);
}

// ---- The canvas -------------------------------------------------------------------------

// Whole multiples of the 4:3 picture where one fits, shrunk to fit otherwise. A row of dots
// takes 1.35 screen pixels per multiple, so the picture is enlarged by whole multiples just
// past its size, dot for dot, and the browser shrinks that smoothly: dots stay sharp and even.
function layOut() {
  const stage = document.getElementById('stage');
  const ratio = window.devicePixelRatio || 1;
  const roomW = Math.floor(stage.clientWidth * ratio), roomH = Math.floor(stage.clientHeight * ratio);
  let w, h;
  if (roomW >= SHOWN_WIDTH && roomH >= SHOWN_HEIGHT) {
    const scale = Math.min(Math.floor(roomW / SHOWN_WIDTH), Math.floor(roomH / SHOWN_HEIGHT));
    w = SHOWN_WIDTH * scale;
    h = SHOWN_HEIGHT * scale;
  } else if (roomW * SHOWN_HEIGHT <= roomH * SHOWN_WIDTH) {
    w = Math.max(roomW, 1);
    h = Math.max(Math.floor(roomW * SHOWN_HEIGHT / SHOWN_WIDTH), 1);
  } else {
    w = Math.max(Math.floor(roomH * SHOWN_WIDTH / SHOWN_HEIGHT), 1);
    h = Math.max(roomH, 1);
  }
  screenCanvas.width = WIDTH * Math.ceil(w / WIDTH);
  screenCanvas.height = HEIGHT * Math.ceil(h / HEIGHT);
  screenCanvas.classList.toggle('dot-for-dot',
                                screenCanvas.width === w && screenCanvas.height === h);
  screenCanvas.style.width = (w / ratio) + 'px';
  screenCanvas.style.height = (h / ratio) + 'px';
  enlarge();
}

// The dots of the area (all of them without one) enlarged onto the visible canvas.
function enlarge(x = 0, y = 0, w = WIDTH, h = HEIGHT) {
  const sx = screenCanvas.width / WIDTH, sy = screenCanvas.height / HEIGHT;
  screenContext.imageSmoothingEnabled = false;
  screenContext.drawImage(picture, x, y, w, h, x * sx, y * sy, w * sx, h * sy);
}

let framePending = false;
let pageDrawMs = 0;  // what putting the last frame on the canvas took

// The program has a new frame: it is drawn at the display's next refresh, the latest one only.
function requestFrame() {
  if (framePending) return;
  framePending = true;
  requestAnimationFrame(drawFrame);
}

function drawFrame() {
  framePending = false;
  const frame = Module._ravivozu_frame(pageDrawMs);
  if (!frame) return;
  const start = performance.now();
  const [pointer, x, y, w, h] = new Uint32Array(Module.HEAPU8.buffer, frame, 5);
  const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, pointer, WIDTH * HEIGHT * 4);
  pictureContext.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0, x, y, w, h);
  enlarge(x, y, w, h);
  pageDrawMs = performance.now() - start;
  if (state.phase !== 'running') return;
  const now = performance.now();
  ++state.framesDrawn;
  if (state.firstFrameAt === null) state.firstFrameAt = now;
  if (state.firstPictureAt === null && shows(pixels)) state.firstPictureAt = now;
}

// Whether a frame shows a picture: more lit dots than a cursor has.
function shows(pixels) {
  let lit = 0;
  for (let i = 0; i < pixels.length; i += 4)
    if ((pixels[i] || pixels[i + 1] || pixels[i + 2]) && ++lit > 9 * 16) return true;
  return false;
}

// ---- Sound ------------------------------------------------------------------------------

let audioContext = null, output = null;
let report = { played: 0, frame: 0 };
// The chip module the audio output makes the sound with, fetched while the page loads.
const chipModule = soundWanted && window.AudioWorkletNode
  ? fetch('ravivozu-chip.wasm').then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null)
  : Promise.resolve(null);

// Made in the click or key that starts the run, as browsers require; the output itself is
// ready a moment later. Without it (NOSOUND, no AudioWorklet, no secure page, no chip module)
// there is no sound card, as on a PC without one.
function startAudio() {
  if (!soundWanted || !window.AudioContext || !window.AudioWorkletNode) return Promise.resolve();
  if (!audioContext) {
    try {
      audioContext = new AudioContext({ latencyHint: 'interactive' });
    } catch (e) {
      return Promise.resolve();
    }
  }
  audioContext.resume();
  if (output) return Promise.resolve();
  return Promise.all([chipModule, audioContext.audioWorklet.addModule('ravivozu-audio.js')])
    .then(([chip]) => {
      if (!chip) return;
      output = new AudioWorkletNode(audioContext, 'ravivozu-output',
                                    { numberOfInputs: 0, outputChannelCount: [2],
                                      processorOptions: { chip } });
      output.port.onmessage = (event) => {
        report = event.data;
        const audio = state.audio;
        audio.played = report.played;
        audio.underruns = report.underruns;
        audio.peak = report.peak;
        audio.loudest = Math.max(audio.loudest, report.peak);
      };
      output.connect(audioContext.destination);
    }).catch(() => {
      output = null;
    });
}

function audioRate() {
  return output ? audioContext.sampleRate : 0;
}

// Frames played so far: the output's last report, moved on by the time since.
function audioPlayed() {
  const since = audioContext.currentTime * audioContext.sampleRate - report.frame;
  return report.played + Math.max(0, since);
}

// The chip's register writes since the last call, each with its frame, and the frame up to
// which the output may play.
function audioRelease(writes, until) {
  output.port.postMessage({ writes, until }, [writes.buffer]);
}

// ---- The keyboard -----------------------------------------------------------------------

// Keys that give no text go by their names; text (typed, composed, dead keys, pasted) comes
// through the text area and its input events.
function onKeyDown(event) {
  if (state.phase !== 'running' || event.isComposing || event.keyCode === 229) return;
  const taken = withString(event.key, (key) =>
    Module._ravivozu_key(key, event.shiftKey, event.ctrlKey, event.altKey));
  if (taken) event.preventDefault();
}

function takeTyped() {
  const text = typing.value;
  typing.value = '';
  if (text && state.phase === 'running') withString(text, (utf8) => Module._ravivozu_text(utf8));
}

typing.addEventListener('keydown', onKeyDown);
typing.addEventListener('input', (event) => {
  if (!event.isComposing) takeTyped();
});
typing.addEventListener('compositionend', takeTyped);
document.getElementById('stage').addEventListener('click', () => typing.focus());
// A key pressed while something else has the focus still goes to the program.
document.addEventListener('keydown', (event) => {
  if (state.phase === 'running' && document.activeElement !== typing) {
    typing.focus();
    if (event.target !== typing) onKeyDown(event);
  }
});

// ---- The form folder --------------------------------------------------------------------

let syncing = false, syncAgain = false;

// The folder is saved to IndexedDB after every write, rename or removal in it. A save that the
// storage refuses (full, or not allowed) is reported; one it never answers (some refusals end
// the browser's transaction without a word) is taken as refused after a while.
const SAVE_TIMEOUT_MS = 10000;

function saveFolder() {
  state.saving = true;
  if (syncing) {
    syncAgain = true;
    return;
  }
  syncing = true;
  let answered = false;
  const timer = setTimeout(() => saved('the browser\'s storage did not answer'), SAVE_TIMEOUT_MS);
  function saved(error) {
    if (answered) return;
    answered = true;
    clearTimeout(timer);
    syncing = false;
    if (error) {
      state.storageError = describe(error);
      showForms();
    } else {
      ++state.saves;
    }
    if (syncAgain) {
      syncAgain = false;
      saveFolder();
    } else {
      state.saving = false;
    }
  }
  try {
    FS.syncfs(false, saved);
  } catch (error) {
    saved(error);
  }
}

function describe(error) {
  if (!error) return 'unknown error';
  if (error.name && error.message) return error.name + ': ' + error.message;
  return String(error.message || error.name || error);
}

function inFolder(path) {
  return typeof path === 'string' && path.startsWith(FOLDER + '/');
}

function watchFolder() {
  const write = FS.write, rename = FS.rename, unlink = FS.unlink;
  FS.write = function (stream, ...rest) {
    const written = write.call(this, stream, ...rest);
    if (inFolder(stream.path)) saveFolder();
    return written;
  };
  FS.rename = function (from, to) {
    rename.call(this, from, to);
    saveFolder();
  };
  FS.unlink = function (path) {
    unlink.call(this, path);
    saveFolder();
  };
}

function openFolder() {
  return new Promise((resolve) => {
    FS.mkdir(FOLDER);
    FS.mount(IDBFS, {}, FOLDER);
    FS.chdir(FOLDER);
    try {
      FS.syncfs(true, (error) => {
        if (error) state.storageError = describe(error);
        resolve();
      });
    } catch (error) {
      state.storageError = describe(error);
      resolve();
    }
  });
}

function keptForms() {
  return FS.readdir(FOLDER).filter((name) => {
    if (name === '.' || name === '..') return false;
    return FS.isFile(FS.stat(FOLDER + '/' + name).mode);
  }).sort();
}

let linkedUrls = [];  // the downloads offered now, given up when the list is made again

function downloadLink(name, bytes, text) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  linkedUrls.push(link.href);
  link.download = name;
  link.textContent = text || name;
  return link;
}

function paragraph(text, className) {
  const p = document.createElement('p');
  p.textContent = text;
  if (className) p.className = className;
  return p;
}

// The last run's form first, then every form this browser keeps.
function showForms() {
  formsBox.replaceChildren();
  linkedUrls.forEach((url) => URL.revokeObjectURL(url));
  linkedUrls = [];
  if (state.phase === 'ended') {
    const reason = answer(Module._ravivozu_unsaved_reason());
    const kept = answer(Module._ravivozu_kept_form());
    if (reason) {
      const form = Module._ravivozu_unsaved_form();
      const [pointer, size] = new Uint32Array(Module.HEAPU8.buffer, form, 2);
      const bytes = Module.HEAPU8.slice(pointer, pointer + size);
      const p = paragraph(reason.trim() + ' Your form from memory: ', 'problem');
      p.appendChild(downloadLink('QRB-APP.FRM', bytes));
      formsBox.appendChild(p);
    } else if (kept) {
      const p = paragraph('Your form: ');
      p.id = 'final-form';
      p.appendChild(downloadLink(kept, FS.readFile(FOLDER + '/' + kept),
                                 'Download ' + kept));
      formsBox.appendChild(p);
    }
  }
  if (state.storageError)
    formsBox.appendChild(paragraph('This browser did not keep the forms (' +
                                   state.storageError + '); download them now.', 'problem'));
  const names = keptForms();
  if (names.length === 0) return;
  formsBox.appendChild(paragraph('Forms kept in this browser:'));
  const list = document.createElement('ul');
  list.id = 'kept-forms';
  for (const name of names) {
    const item = document.createElement('li');
    item.appendChild(downloadLink(name, FS.readFile(FOLDER + '/' + name)));
    list.appendChild(item);
  }
  formsBox.appendChild(list);
}

// ---- The run ----------------------------------------------------------------------------

function waitForStart() {
  state.phase = 'ready';
  statusLine.textContent = '';
  withString(START_LINE, (line) => Module._ravivozu_show_start_screen(line));
  const start = (event) => {
    if (event.type === 'keydown' && ['Shift', 'Control', 'Alt', 'Meta'].includes(event.key))
      return;
    event.preventDefault();
    document.removeEventListener('keydown', start, true);
    document.getElementById('stage').removeEventListener('click', start);
    run();
  };
  document.addEventListener('keydown', start, true);
  document.getElementById('stage').addEventListener('click', start);
}

async function run() {
  state.phase = 'running';
  state.startedAt = performance.now();
  state.firstFrameAt = state.firstPictureAt = null;
  state.framesDrawn = 0;
  ++state.runs;
  againButton.hidden = true;
  statusLine.textContent = '';
  typing.value = '';
  typing.focus();
  await startAudio();
  if (output) {
    state.audio = { rate: audioContext.sampleRate, played: 0, underruns: 0, peak: 0, loudest: 0 };
    report = { played: 0, frame: audioContext.currentTime * audioContext.sampleRate };
    output.port.postMessage('start');
  }
  const code = await Module.ccall('ravivozu_run', 'number', ['string'], [options.join(' ')],
                                  { async: true });
  if (output) output.port.postMessage('end');
  state.exitCode = code;
  state.endedAt = performance.now();
  state.phase = 'ended';
  statusLine.textContent = 'The run ended with exit code ' + code + '.';
  againButton.hidden = false;
  showForms();
}

againButton.addEventListener('click', () => {
  if (state.phase === 'ended') run();
});
document.getElementById('fullscreen').addEventListener('click', () => {
  const stage = document.getElementById('stage');
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen();
  typing.focus();
});
window.addEventListener('resize', layOut);
document.addEventListener('fullscreenchange', layOut);

// The module's settings: ravivozu.js, loaded after this script, picks them up.
window.Module = {
  page: { requestFrame, audioRate, audioPlayed, audioRelease },
  onRuntimeInitialized() {
    layOut();
    openFolder().then(() => {
      watchFolder();
      showForms();
      waitForStart();
    });
  },
};
})();
