// The page around the program: starts it on the first click, tap or key (browsers allow sound
// only after one), hands it the keyboard (keys.js), shows its frames on the canvas (layout.js),
// plays its sound (sound.js), keeps its form folder in the browser's storage so that no
// confirmed answer is lost (form-store.js), offers the form to send (forms.js, sending.js),
// and tells a screen reader what the program's screen asks (reading.js).
import { options, state, touch, withString } from './page-state.js';
import { layOut, requestFrame } from './layout.js';
import { audioPlayed, audioRate, audioRelease, endOfSound, soundFetched, startAudio,
         startOfSound } from './sound.js';
import { startTyping } from './keys.js';
import { say, startReading } from './reading.js';
import { FOLDER, checkKeeping, forms, showForms, whereTheFormIs } from './forms.js';
import { readSettings } from './sending.js';

const START_LINE = 'Click or press a key to start';
const TAP_START_LINE = 'Tap the picture to start';
const startLine = touch ? TAP_START_LINE : START_LINE;

const statusLine = document.getElementById('status');
const againButton = document.getElementById('again');
const stage = document.getElementById('stage');
const keysBar = document.getElementById('keys');
const introLine = document.getElementById('intro');
const sayAnswerButton = document.getElementById('say-answer');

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
  startTyping();
  startReading();
  layOut();
  await startAudio();
  if (state.audioProblem) {
    statusLine.textContent = state.audioProblem;
    say(state.audioProblem);
  }
  startOfSound();
  const code = await Module.ccall('ravivozu_run', 'number', ['string'], [options.join(' ')],
                                  { async: true });
  await endOfSound();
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
  const where = whereTheFormIs();
  // Said once, by the live region alone (the status line is no live region of its own), with
  // the focus on what comes first to do: the form's first choice, else running it again.
  say(statusLine.textContent + (where ? ' ' + where : ''));
  (document.querySelector('#final-form a, #final-form button, #forms a, #forms button') ||
   againButton).focus();
  lookForNewVersion();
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
  document.getElementById('typing').focus();
});

// Leaving the page while a run is on asks first; the confirmed answers are kept either way.
window.addEventListener('beforeunload', (event) => {
  if (state.phase !== 'running') return;
  event.preventDefault();
  event.returnValue = '';
});

// The page's files kept by a service worker, so that it starts without a network after one
// visit; it needs a secure page (https, or this machine). The tab runs the version it loaded
// (all its files are fetched as it loads); a newer version, once kept whole, is what the next
// load gets, and a tab that has one out is told so in one line.
const newVersionLine = document.getElementById('new-version');
let newVersion = false;

function watchVersions(registration) {
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    const replacing = !!navigator.serviceWorker.controller;
    worker.addEventListener('statechange', () => {
      if (!replacing || newVersion || !['installed', 'activated'].includes(worker.state)) return;
      newVersion = true;
      newVersionLine.hidden = false;
      say(newVersionLine.textContent);
    });
  });
}

// Registering asks the network for the worker, which fails offline; the page runs from what
// was kept all the same.
if ('serviceWorker' in navigator && window.isSecureContext)
  navigator.serviceWorker.register('service-worker.js').then(watchVersions).catch(() => {});

// Every file of the page is in (the program's module and the sound's included): the worker,
// which serves the load the version it began with, may let go of that version.
function loaded() {
  soundFetched.then(() => navigator.serviceWorker && navigator.serviceWorker.controller &&
    navigator.serviceWorker.controller.postMessage('loaded'));
}

// Whether a newer version is out, asked after each run (the browser asks at each load).
function lookForNewVersion() {
  if (newVersion || !navigator.serviceWorker || !navigator.serviceWorker.controller) return;
  navigator.serviceWorker.getRegistration().then((registration) =>
    registration && registration.update()).catch(() => {});
}

// The module's settings: ravivozu.js, which runs after this module, picks them up.
window.Module = {
  page: { requestFrame, audioRate, audioPlayed, audioRelease, claimFile: forms.claim },
  onRuntimeInitialized() {
    loaded();
    layOut();
    Promise.all([forms.open(FOLDER, state, showForms).then(checkKeeping), readSettings()])
      .then(([, settings]) => {
        state.settings = settings;
        showForms();
        waitForStart();
      });
  },
};
