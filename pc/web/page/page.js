// The page around the program: starts it on the first click, tap or key (browsers allow sound
// only after one), hands it the keyboard (and on touch screens a bar of the keys soft keyboards
// lack), shows its frames on the canvas, plays its sound, keeps its form folder in the browser's
// storage so that no confirmed answer is lost, offers the form to send, and tells a screen
// reader what the program's screen asks.
(() => {
'use strict';

const WIDTH = 720, HEIGHT = 400;          // the VGA picture, one pixel a dot
const SHOWN_WIDTH = 720, SHOWN_HEIGHT = 540; // as a 4:3 monitor shows it
const FOLDER = '/forms';
const START_LINE = 'Click or press a key to start';
const TAP_START_LINE = 'Tap the picture to start';
// The page's own settings file, put beside it by whoever hosts it (see the README).
const SETTINGS_FILE = 'settings.json';

// The options are the words of the address after '?', in any case: ?NOVGA&NOSOUND.
const options = decodeURIComponent(location.search.slice(1)).split(/[^A-Za-z0-9]+/)
  .filter((word) => word.length > 0);
const soundWanted = !options.some((word) => word.toUpperCase() === 'NOSOUND');

const screenCanvas = document.getElementById('screen');
const typing = document.getElementById('typing');
const statusLine = document.getElementById('status');
const againButton = document.getElementById('again');
const formsBox = document.getElementById('forms');
const stage = document.getElementById('stage');
const keysBar = document.getElementById('keys');
const introLine = document.getElementById('intro');
const saidLine = document.getElementById('said');
const sayAnswerButton = document.getElementById('say-answer');

// A phone or a tablet: the program's keys get a bar of their own, as soft keyboards have none.
const touch = window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
const startLine = touch ? TAP_START_LINE : START_LINE;

// Puts the frames on the visible canvas, from a worker of its own where the browser can hand
// the canvas over.
const drawer = (() => {
  if (screenCanvas.transferControlToOffscreen && window.Worker && window.OffscreenCanvas) {
    try {
      const worker = new Worker('picture-drawer.js');
      const canvas = screenCanvas.transferControlToOffscreen();
      worker.postMessage({ canvas }, [canvas]);
      return {
        resize: (width, height) => worker.postMessage({ size: [width, height] }),
        draw: (pixels, x, y, w, h) => worker.postMessage({ pixels, x, y, w, h }, [pixels.buffer]),
      };
    } catch (e) {
      // The canvas stays the page's.
    }
  }
  return pictureDrawer(screenCanvas, (width, height) =>
    Object.assign(document.createElement('canvas'), { width, height }));
})();
let canvasSize = [0, 0];  // the visible canvas's pixels
let picturePixels = 0;    // where the module keeps the whole picture (RGBA), once it has drawn

// What the tests and benchmarks read.
const state = window.ravivozu = {
  phase: 'loading',      // loading, ready, running, ended
  exitCode: null,
  endedAt: null,         // when the last run ended (performance.now)
  runs: 0,
  saves: 0,              // completed saves of form files to the browser's storage
  saving: false,         // a save is under way
  storageError: null,
  startedAt: null,       // the click or key that started the last run (performance.now)
  firstFrameAt: null,    // the first frame of that run on the canvas
  firstPictureAt: null,  // its first frame that shows more than a cursor
  framesDrawn: 0,
  audio: null,           // { rate, played, underruns, peak, loudest } while there is sound
  said: [],              // what the live region said: { at (performance.now), text }
  settings: null,        // the settings file as read, null without one
  privateStorage: false, // the browser keeps no form past the tab
  audioProblem: null,    // why the music, wanted, is missing
  // The text page as it is now, the picture as drawn dot for dot (a PNG data URL), and the
  // size of the visible canvas in its own pixels.
  screenText: () => Module.UTF8ToString(Module._ravivozu_screen_text()),
  picture,
  canvasSize: () => canvasSize,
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

// The picture as large as the page leaves room for, at 4:3, in the display's pixels: a whole
// multiple of 720x540 where one fills nearly all of that room (columns of dots stay even),
// otherwise the whole room. Either way the canvas holds the dots enlarged by the whole
// multiples just past the size shown, dot for dot, and the browser filters that down to the
// display's pixels as it composes the page, as the window does: each pixel shows at most two
// dots each way, so the picture stays sharp at any size.
const WHOLE_MULTIPLE_SHARE = 0.875;

function pictureSize(roomW, roomH) {
  let w = Math.min(roomW, Math.floor(roomH * SHOWN_WIDTH / SHOWN_HEIGHT));
  const scale = Math.min(Math.floor(roomW / SHOWN_WIDTH), Math.floor(roomH / SHOWN_HEIGHT));
  if (scale >= 1 && SHOWN_WIDTH * scale >= w * WHOLE_MULTIPLE_SHARE) w = SHOWN_WIDTH * scale;
  w = Math.max(w, 4);
  return [w, Math.round(w * SHOWN_HEIGHT / SHOWN_WIDTH)];
}

function layOut() {
  const ratio = window.devicePixelRatio || 1;
  // A soft keyboard may cover the bottom of the page without the page getting smaller.
  const viewport = window.visualViewport;
  const top = Math.max(stage.getBoundingClientRect().top, 0);
  const visibleH = viewport ? viewport.height - top : window.innerHeight - top;
  // Upright, the stage is as tall as the picture, which has what the rest leaves.
  const fitted = getComputedStyle(stage).flexGrow === '0';
  stage.style.height = '';
  const roomH = fitted ? visibleH - document.getElementById('side').offsetHeight
                       : Math.min(stage.clientHeight, visibleH);
  const [w, h] = pictureSize(Math.floor(stage.clientWidth * ratio), Math.floor(roomH * ratio));
  if (fitted) stage.style.height = (h / ratio) + 'px';
  const size = [WIDTH * Math.ceil(w / WIDTH), HEIGHT * Math.ceil(h / HEIGHT)];
  if (size[0] !== canvasSize[0] || size[1] !== canvasSize[1]) drawer.resize(...size);
  canvasSize = size;
  screenCanvas.classList.toggle('dot-for-dot', size[0] === w && size[1] === h);
  screenCanvas.style.width = (w / ratio) + 'px';
  screenCanvas.style.height = (h / ratio) + 'px';
}

let pageDrawMs = 0;  // what handing the last frame to the drawer took

// The program has a frame for the canvas: it is taken as soon as the program sleeps (the
// program's own code runs to its next wait first), and the drawer puts the latest on the
// screen at the display's next refresh.
function requestFrame() {
  queueMicrotask(drawFrame);
}

function drawFrame() {
  const frame = Module._ravivozu_frame(pageDrawMs);
  if (!frame) return;
  const start = performance.now();
  const [pointer, x, y, w, h] = new Uint32Array(Module.HEAPU8.buffer, frame, 5);
  picturePixels = pointer;
  drawer.draw(area(pointer, x, y, w, h), x, y, w, h);
  pageDrawMs = performance.now() - start;
  if (state.phase !== 'running') return;
  screenChanged();
  const now = performance.now();
  ++state.framesDrawn;
  if (state.firstFrameAt === null) state.firstFrameAt = now;
  if (state.firstPictureAt === null && shows(pointer)) state.firstPictureAt = now;
}

// The RGBA dots of an area of the module's picture, row after row.
function area(pointer, x, y, w, h) {
  const pixels = new Uint8ClampedArray(w * h * 4);
  for (let row = 0; row < h; ++row) {
    const from = pointer + ((y + row) * WIDTH + x) * 4;
    pixels.set(Module.HEAPU8.subarray(from, from + w * 4), row * w * 4);
  }
  return pixels;
}

function picture() {
  const canvas = Object.assign(document.createElement('canvas'), { width: WIDTH, height: HEIGHT });
  if (picturePixels) canvas.getContext('2d').putImageData(
    new ImageData(area(picturePixels, 0, 0, WIDTH, HEIGHT), WIDTH, HEIGHT), 0, 0);
  return canvas.toDataURL('image/png');
}

// Whether a frame shows a picture: more lit dots than a cursor has.
function shows(pointer) {
  const pixels = Module.HEAPU8.subarray(pointer, pointer + WIDTH * HEIGHT * 4);
  let lit = 0;
  for (let i = 0; i < pixels.length; i += 4)
    if ((pixels[i] || pixels[i + 1] || pixels[i + 2]) && ++lit > 9 * 16) return true;
  return false;
}

// ---- Sound ------------------------------------------------------------------------------

let audioContext = null, output = null;
let report = { played: 0, frame: 0 };
let endReported = null;  // called with the output's report at the end of a run
// The chip module the audio output makes the sound with, fetched while the page loads.
const chipModule = soundWanted && window.AudioWorkletNode
  ? fetch('ravivozu-chip.wasm').then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null)
  : Promise.resolve(null);

// Made in the click or key that starts the run, as browsers require; the output itself is
// ready a moment later. Without it (NOSOUND, no AudioWorklet, no secure page, no chip module)
// there is no sound card, as on a PC without one; where the music was wanted the candidate is
// told why it is missing.
const NO_MUSIC = 'The music could not be started in this browser, so the program runs without it.';
const NO_SECURE_MUSIC = 'This browser plays the music only on a secure page (https), so the ' +
                        'program runs without it.';

function startAudio() {
  if (!soundWanted) return Promise.resolve();
  if (!window.AudioContext || !window.AudioWorkletNode) {
    state.audioProblem = window.isSecureContext ? NO_MUSIC : NO_SECURE_MUSIC;
    return Promise.resolve();
  }
  if (!audioContext) {
    try {
      audioContext = new AudioContext({ latencyHint: 'interactive' });
    } catch (e) {
      state.audioProblem = NO_MUSIC;
      return Promise.resolve();
    }
  }
  audioContext.resume();
  if (output) return Promise.resolve();
  return Promise.all([chipModule, audioContext.audioWorklet.addModule('ravivozu-audio.js')])
    .then(([chip]) => {
      if (!chip) throw new Error('no chip module');
      output = new AudioWorkletNode(audioContext, 'ravivozu-output',
                                    { numberOfInputs: 0, outputChannelCount: [2],
                                      processorOptions: { chip } });
      output.port.onmessage = (event) => {
        report = event.data;
        if (endReported) endReported();
        const audio = state.audio;
        audio.played = report.played;
        audio.underruns = report.underruns;
        audio.peak = report.peak;
        audio.loudest = Math.max(audio.loudest, report.peak);
      };
      output.connect(audioContext.destination);
      state.audioProblem = null;
    }).catch(() => {
      output = null;
      state.audioProblem = NO_MUSIC;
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

// The output's last report of a run, its underruns to the end among them.
function endOfSound() {
  return new Promise((resolve) => {
    const timer = setTimeout(done, 1000);  // an output that has stopped reports nothing
    function done() {
      clearTimeout(timer);
      endReported = null;
      resolve();
    }
    endReported = done;
    output.port.postMessage('end');
  });
}

// The chip's register writes since the last call, each with its frame, and the frame up to
// which the output may play.
function audioRelease(writes, until) {
  output.port.postMessage({ writes, until }, [writes.buffer]);
}

// ---- The keyboard -----------------------------------------------------------------------

// Keys that give no text go by their names; text (typed, composed, dead keys, pasted) comes
// through the text area and its input events. Alt+A is the page's own: the answer said aloud.
function onKeyDown(event) {
  if (state.phase !== 'running' || event.isComposing || event.keyCode === 229) return;
  if (event.altKey && !event.ctrlKey && event.code === 'KeyA') {
    event.preventDefault();
    sayAnswer();
    return;
  }
  if (pressKey(event.key, event.shiftKey, event.ctrlKey, event.altKey)) event.preventDefault();
}

function pressKey(name, shift = false, ctrl = false, alt = false) {
  return withString(name, (key) => Module._ravivozu_key(key, shift, ctrl, alt));
}

// Types text into the run; answers how many keys of code page 437 it became there.
function typeText(text) {
  if (!text || state.phase !== 'running') return 0;
  return withString(text, (utf8) => Module._ravivozu_text(utf8));
}

// A word being composed (an input method, a phone's keyboard guessing words) is typed into the
// answer as it grows: what changed since the last step is taken back with Backspace and typed
// anew, so the answer shows the word as the keyboard does. Committed text is typed once. Each
// letter of the word is kept with the number of keys it became (none for one left out, three
// for € as EUR), so that taking it back takes back just those.
let composed = [];  // { letter, keys }

function followComposition() {
  const now = Array.from(typing.value);
  let same = 0;
  while (same < composed.length && same < now.length && composed[same].letter === now[same]) ++same;
  for (const { keys } of composed.splice(same))
    for (let i = 0; i < keys; ++i) pressKey('Backspace');
  for (const letter of now.slice(same)) composed.push({ letter, keys: typeText(letter) });
}

function takeTyped() {
  followComposition();
  typing.value = '';
  composed = [];
}

typing.addEventListener('keydown', onKeyDown);
typing.addEventListener('input', (event) => {
  // A soft keyboard's Enter may come only as a line break in the field.
  if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
    typing.value = typing.value.replace(/[\r\n]/g, '');
    takeTyped();
    if (state.phase === 'running') pressKey('Enter');
    return;
  }
  if (event.isComposing) followComposition();
  else takeTyped();
});
typing.addEventListener('compositionend', takeTyped);
stage.addEventListener('click', () => typing.focus());
// A key pressed while something else has the focus still goes to the program.
document.addEventListener('keydown', (event) => {
  if (state.phase === 'running' && document.activeElement !== typing) {
    typing.focus();
    if (event.target !== typing) onKeyDown(event);
  }
});

// The bar of keys: pressed on the touch itself, without taking the focus from the text area,
// so the soft keyboard stays up. A button worked from a keyboard gives a click alone.
// A key of the bar in the middle of a word being composed: the field keeps the word as far as
// the program has it, less the letter a Backspace took back (the browser then ends the
// composition, and the keyboard goes on from what the field holds); any other key ends the word
// where it stands.
function pressBarKey(name) {
  if (state.phase !== 'running') return;
  if (composed.length > 0 && name === 'Backspace') {
    while (composed.length > 0 && composed[composed.length - 1].keys === 0) composed.pop();
    if (composed.length > 0 && --composed[composed.length - 1].keys === 0) composed.pop();
    typing.value = composed.map((typed) => typed.letter).join('');
  } else if (composed.length > 0) {
    composed = [];
    typing.value = '';
  }
  pressKey(name);
}

for (const button of keysBar.querySelectorAll('button')) {
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    pressBarKey(button.dataset.key);
  });
  button.addEventListener('click', (event) => {
    if (event.detail === 0) pressBarKey(button.dataset.key);
  });
}

// Leaving the page while a run is on asks first; the confirmed answers are kept either way.
window.addEventListener('beforeunload', (event) => {
  if (state.phase !== 'running') return;
  event.preventDefault();
  event.returnValue = '';
});

// ---- The form folder --------------------------------------------------------------------

// Kept in the browser's storage file by file (form-store.js), shared with the page's other tabs.
const forms = window.RavivozuForms;

// ---- Sending the form ------------------------------------------------------------------

// The settings file names where forms go: { "email": "...", "line": "..." }, both optional. A
// page without one offers the download alone; a file that cannot be read counts as none.
function readSettings() {
  return fetch(SETTINGS_FILE, { cache: 'no-cache' }).then((response) => {
    if (!response.ok) return null;
    return response.json();
  }).then((settings) => {
    if (!settings || typeof settings !== 'object') return null;
    const email = typeof settings.email === 'string' ? settings.email.trim() : '';
    const line = typeof settings.line === 'string' ? settings.line.trim() : '';
    // One plain address, so that nothing in the file can add recipients or headers to the mail.
    return { email: /^[^\s@<>()[\]\\,;:"?&%]+@[^\s@<>()[\]\\,;:"?&%]+$/.test(email) ? email : '',
             line };
  }).catch(() => null);
}

// A form's text as a person reads it: each line's code-page-437 bytes decoded.
function formText(bytes) {
  const lines = [];
  let start = 0;
  for (let i = 0; i <= bytes.length; ++i) {
    if (i < bytes.length && !(bytes[i] === 0x0D && bytes[i + 1] === 0x0A)) continue;
    const line = bytes.subarray(start, i);
    const pointer = Module._malloc(line.length + 1);
    Module.HEAPU8.set(line, pointer);
    lines.push(answer(Module._ravivozu_decode(pointer, line.length)));
    Module._free(pointer);
    start = i + 2;
    ++i;
  }
  return lines.join('\r\n');
}

function formFile(name, bytes) {
  return new File([bytes], name, { type: 'text/plain' });
}

// Web Share with files: the share sheet of a phone, which hands the file to mail or a chat.
function canShare(name, bytes) {
  try {
    return !!(navigator.share && navigator.canShare &&
              navigator.canShare({ files: [formFile(name, bytes)] }));
  } catch (error) {
    return false;
  }
}

function mailLink(name, bytes) {
  const subject = 'Application form ' + name;
  return 'mailto:' + state.settings.email + '?subject=' + encodeURIComponent(subject) +
         '&body=' + encodeURIComponent(formText(bytes));
}

let linkedUrls = [];  // the downloads offered now, given up when the list is made again

function downloadLink(name, bytes, text) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  linkedUrls.push(link.href);
  link.download = name;
  link.textContent = text || 'Download';
  return link;
}

// What can be done with a form, in this order: share it, mail it to the group, download it.
function formChoices(name, bytes) {
  const choices = document.createElement('span');
  choices.className = 'choices';
  if (canShare(name, bytes)) {
    const share = document.createElement('button');
    share.type = 'button';
    share.className = 'share';
    share.textContent = 'Share';
    share.addEventListener('click', () => {
      navigator.share({ files: [formFile(name, bytes)], title: name }).catch(() => {});
    });
    choices.appendChild(share);
  }
  if (state.settings && state.settings.email) {
    const mail = document.createElement('a');
    mail.className = 'mail';
    mail.href = mailLink(name, bytes);
    mail.textContent = 'E-mail to ' + state.settings.email;
    choices.appendChild(mail);
  }
  choices.appendChild(downloadLink(name, bytes));
  return choices;
}

function paragraph(text, className) {
  const p = document.createElement('p');
  p.textContent = text;
  if (className) p.className = className;
  return p;
}

// A date as the candidate reads it: 2026-12-25 17:05, in the browser's time zone.
function shownDate(date) {
  const two = (n) => String(n).padStart(2, '0');
  return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) + ' ' +
         two(date.getHours()) + ':' + two(date.getMinutes());
}

function formLine(label, name, bytes) {
  const p = paragraph(label);
  const strong = document.createElement('strong');
  strong.textContent = name;
  p.appendChild(strong);
  p.appendChild(formChoices(name, bytes));
  return p;
}

// Where the form is, for the live region at the end.
let formWhere = '';

// The last run's form first, then every other form this browser keeps, each with the same
// choices; a form is offered once.
function showForms() {
  // The control that has the focus keeps it when the list is shown again.
  const focused = formsBox.contains(document.activeElement) && document.activeElement.closest('li')
    ? [document.activeElement.closest('li').dataset.form, document.activeElement.textContent]
    : null;
  formsBox.replaceChildren();
  linkedUrls.forEach((url) => URL.revokeObjectURL(url));
  linkedUrls = [];
  formWhere = '';
  let last = null;
  if (state.phase === 'ended') {
    const reason = answer(Module._ravivozu_unsaved_reason());
    const kept = answer(Module._ravivozu_kept_form());
    if (reason) {
      const form = Module._ravivozu_unsaved_form();
      const [pointer, size] = new Uint32Array(Module.HEAPU8.buffer, form, 2);
      const bytes = Module.HEAPU8.slice(pointer, pointer + size);
      const p = formLine(reason.trim() + ' Your form from memory: ', 'QRB-APP.FRM', bytes);
      p.className = 'problem';
      formsBox.appendChild(p);
      formWhere = 'Your form could not be kept: ' + reason.trim() +
                  ' Download or send it from memory below.';
    } else if (kept) {
      last = kept;
      const p = formLine('Your form: ', kept, FS.readFile(FOLDER + '/' + kept));
      p.id = 'final-form';
      formsBox.appendChild(p);
      formWhere = 'Your form ' + kept + ' is kept in this browser; send or download it below.';
    }
    if (state.settings && state.settings.line)
      formsBox.appendChild(paragraph(state.settings.line, 'group-line'));
  }
  const listed = forms.list().filter((form) => form.name !== last);
  if (listed.length > 0 || last) warnUnkept();
  if (!formWhere && state.phase === 'ended' && listed.length > 0)
    formWhere = 'Kept in this browser: ' + listed.map((form) => form.name).join(', ') +
                '; send or download below.';
  if (listed.length === 0) return;
  formsBox.appendChild(paragraph(last ? 'Other forms kept in this browser:'
                                      : 'Forms kept in this browser:'));
  const list = document.createElement('ul');
  list.id = 'kept-forms';
  for (const form of listed) {
    const item = document.createElement('li');
    item.dataset.form = form.name;
    const label = document.createElement('strong');
    label.textContent = form.name;
    item.appendChild(label);
    if (form.elsewhere) {
      item.appendChild(document.createTextNode(' (being written in another tab)'));
      item.className = 'unfinished';
    } else if (form.unfinished) {
      const when = form.date ? ', last written ' + shownDate(form.date) : '';
      item.appendChild(document.createTextNode(' (unfinished' + when + ')'));
      item.className = 'unfinished';
    }
    item.appendChild(formChoices(form.name, form.bytes));
    if (form.removable) {
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Delete';
      remove.setAttribute('aria-label', 'Delete ' + form.name);
      remove.addEventListener('click', () => forms.remove(form.name).then(showForms));
      item.append(' ', remove);
    }
    list.appendChild(item);
  }
  formsBox.appendChild(list);
  if (focused) {
    const same = [...list.querySelectorAll('li a, li button')].find((control) =>
      control.closest('li').dataset.form === focused[0] && control.textContent === focused[1]);
    if (same) same.focus();
  }
}

// Once there is a form to lose: storage that refused to keep it, or a private window's, which
// forgets it with the tab.
const UNKEPT_LINE = 'This browser will not keep your form after the tab closes: ' +
                    'download or send it before you leave.';

function warnUnkept() {
  if (!state.storageError && !state.privateStorage) return;
  formsBox.prepend(paragraph(UNKEPT_LINE, 'unkept'));
}

// A private window's storage is held in memory and given a small share of it; a profile's is
// a share of the disk. Below this the storage is taken as the window's own.
const PRIVATE_QUOTA = 512 * 1024 * 1024;

function checkPrivate() {
  if (!navigator.storage || !navigator.storage.estimate) return Promise.resolve();
  return navigator.storage.estimate().then((estimate) => {
    state.privateStorage = typeof estimate.quota === 'number' && estimate.quota < PRIVATE_QUOTA;
  }).catch(() => {});
}

// ---- What the screen says ----------------------------------------------------------------

// A screen reader is told what the program's screen asks, read from the text page itself: its
// phrases (runs of letters between the pictures' block and frame characters, on one background
// colour), the highlighted one of a row of items (the menu's bar), and the answer being typed
// (the field where the cursor is) only when asked for. What is new on the screen, once it has
// stood still for a moment, goes to the live region.
const READ_EVERY_MS = 300;
const NOT_TEXT = /[\u2500-\u25FF\u2219\u00B7\u2022\u263A-\u266B]/u;

function screenCells() {
  const [pointer, size] = new Uint32Array(Module.HEAPU8.buffer, Module._ravivozu_screen_cells(), 2);
  return Module.HEAPU8.slice(pointer, pointer + size);
}

// Letters spaced out for show ("f o r m") read as the word.
function spoken(text) {
  const words = text.split(/ {2,}/).map((word) =>
    /^(\S )+\S$/u.test(word) ? word.replace(/ /g, '') : word);
  return words.join(' ').replace(/\s+/g, ' ').trim();
}

// The screen's phrases in reading order: { row, from, to, text, background }.
function phrases(rows, cells) {
  const found = [];
  rows.forEach((row, y) => {
    const glyphs = Array.from(row);
    let start = -1;
    const close = (end) => {
      if (start < 0) return;
      const text = spoken(glyphs.slice(start, end).join(''));
      if ((text.match(/\p{L}/gu) || []).length >= 2)
        found.push({ row: y, from: start, to: end, text, background: cells[(y * 80 + start) * 2 + 1] >> 4 });
      start = -1;
    };
    for (let x = 0; x < 80; ++x) {
      const glyph = glyphs[x] || ' ';
      const background = cells[(y * 80 + x) * 2 + 1] >> 4;
      if (NOT_TEXT.test(glyph)) {
        close(x);
        continue;
      }
      if (start >= 0 && background !== cells[(y * 80 + start) * 2 + 1] >> 4) close(x);
      if (start < 0 && glyph !== ' ') start = x;
    }
    close(80);
  });
  return found;
}

// What the screen says now: its phrases, the highlighted item marked, the field left out.
function screenAccount() {
  const cells = screenCells();
  const rows = state.screenText().split('\n').slice(0, 25);
  const cursorX = cells[80 * 25 * 2], cursorY = cells[80 * 25 * 2 + 1];
  const all = phrases(rows, cells).filter((p) =>
    !(p.row === cursorY && p.from <= cursorX && cursorX <= p.to));
  const account = [];
  for (const p of all) {
    const row = all.filter((q) => q.row === p.row);
    const alike = row.filter((q) => q.background === p.background).length;
    const highlighted = row.length >= 3 && alike === 1;
    account.push(highlighted ? p.text + ' (highlighted)' : p.text);
  }
  return account;
}

// The answer in the field: the cursor's row, from the field's start to the cursor.
function fieldText() {
  const cells = screenCells();
  const cursorX = cells[80 * 25 * 2], cursorY = cells[80 * 25 * 2 + 1];
  const glyphs = Array.from(state.screenText().split('\n')[cursorY] || '');
  const attribute = (x) => cells[(cursorY * 80 + x) * 2 + 1];
  let from = cursorX;
  while (from > 0 && attribute(from - 1) === attribute(cursorX) && !NOT_TEXT.test(glyphs[from - 1]))
    --from;
  return glyphs.slice(from, cursorX).join('').trim();
}

let lastReading = null, lastSaid = [], readTimer = null;

// A phrase's words alone, in small letters: what tells one phrase from another.
function gist(text) {
  return (text.toLowerCase().match(/[\p{L}\p{N}]+/gu) || []).join(' ');
}

function say(text) {
  if (!text) return;
  saidLine.textContent = text;
  state.said.push({ at: performance.now(), text });
}

function screenChanged() {
  if (readTimer === null) readTimer = setTimeout(readScreen, READ_EVERY_MS);
}

function readScreen() {
  readTimer = null;
  if (state.phase !== 'running') return;
  const account = screenAccount();
  const reading = account.map(gist).join('\n');
  if (reading !== lastReading) {
    // Not yet still: read again in a moment.
    lastReading = reading;
    screenChanged();
    return;
  }
  // The program may write again what a picture already showed, in its own lettering, and an
  // animation moves the marks around a line; an item that lost the highlight is not news either.
  const before = new Set(lastSaid.map(gist));
  const fresh = account.filter((text) => !before.has(gist(text)) &&
                                         !before.has(gist(text + ' (highlighted)')));
  lastSaid = account;
  if (fresh.length > 0) say(fresh.join('. ').replace(/([.:?!])\. /g, '$1 '));
}

function sayAnswer() {
  const text = fieldText();
  say(text ? 'Your answer: ' + text : 'Your answer is empty.');
}

sayAnswerButton.addEventListener('click', sayAnswer);

// ---- The run ----------------------------------------------------------------------------

// ---- The run ----------------------------------------------------------------------------

function waitForStart() {
  state.phase = 'ready';
  statusLine.textContent = '';
  introLine.hidden = false;
  withString(startLine, (line) => Module._ravivozu_show_start_screen(line));
  say(startLine);
  const start = (event) => {
    // Tab and the keys of a focused control are the page's: its controls stay reachable.
    if (event.type === 'keydown' &&
        (['Shift', 'Control', 'Alt', 'Meta', 'Tab'].includes(event.key) ||
         event.target.closest && event.target.closest('button, a')))
      return;
    event.preventDefault();
    document.removeEventListener('keydown', start, true);
    stage.removeEventListener('click', start);
    run();
  };
  document.addEventListener('keydown', start, true);
  stage.addEventListener('click', start);
}

async function run() {
  state.phase = 'running';
  state.startedAt = performance.now();
  state.firstFrameAt = state.firstPictureAt = null;
  state.framesDrawn = 0;
  ++state.runs;
  againButton.hidden = true;
  introLine.hidden = true;
  keysBar.hidden = !touch;
  sayAnswerButton.hidden = false;
  statusLine.textContent = '';
  typing.value = '';
  composed = [];
  lastReading = null;
  lastSaid = [];
  typing.focus();
  layOut();
  await startAudio();
  if (state.audioProblem) statusLine.textContent = state.audioProblem;
  if (output) {
    state.audio = { rate: audioContext.sampleRate, played: 0, underruns: 0, peak: 0, loudest: 0 };
    report = { played: 0, frame: audioContext.currentTime * audioContext.sampleRate };
    output.port.postMessage('start');
  }
  const code = await Module.ccall('ravivozu_run', 'number', ['string'], [options.join(' ')],
                                  { async: true });
  if (output) await endOfSound();
  state.exitCode = code;
  state.endedAt = performance.now();
  forms.release();
  await forms.refresh();
  state.phase = 'ended';
  keysBar.hidden = true;
  sayAnswerButton.hidden = true;
  statusLine.textContent = 'The run ended: ' + endedHow(code) + '.';
  againButton.hidden = false;
  layOut();
  showForms();
  say(statusLine.textContent + (formWhere ? ' ' + formWhere : ''));
}

// The exit code as a person says it.
function endedHow(code) {
  if (code === 0) return 'finished';
  if (code === 255) return 'stopped with Ctrl+C';
  if (code === 1) return 'finished, but the form could not be written';
  return 'stopped with exit code ' + code;
}

againButton.addEventListener('click', () => {
  if (state.phase === 'ended') run();
});
document.getElementById('fullscreen').addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen();
  typing.focus();
});
window.addEventListener('resize', layOut);
if (window.visualViewport) window.visualViewport.addEventListener('resize', layOut);
document.addEventListener('fullscreenchange', layOut);

// The page's files kept by a service worker, so that it starts without a network after one
// visit; it needs a secure page (https, or this machine).
if ('serviceWorker' in navigator && window.isSecureContext)
  navigator.serviceWorker.register('service-worker.js').catch(() => {});

// The module's settings: ravivozu.js, loaded after this script, picks them up.
window.Module = {
  page: { requestFrame, audioRate, audioPlayed, audioRelease, claimFile: forms.claim },
  onRuntimeInitialized() {
    layOut();
    Promise.all([forms.open(FOLDER, state, showForms), readSettings(), checkPrivate()])
      .then(([, settings]) => {
        state.settings = settings;
        showForms();
        waitForStart();
      });
  },
};
})();
