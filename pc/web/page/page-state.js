// What the page's parts share: the run's state as the tests and benchmarks read it, the words
// of the address, and the calls into the program's module.

// The options are the words of the address after '?', in any case: ?NOVGA&NOSOUND.
export const options = decodeURIComponent(location.search.slice(1)).split(/[^A-Za-z0-9]+/)
  .filter((word) => word.length > 0);
export const soundWanted = !options.some((word) => word.toUpperCase() === 'NOSOUND');

// A phone or a tablet: the program's keys get a bar of their own, as soft keyboards have none.
export const touch = window.matchMedia('(any-pointer: coarse)').matches ||
                     navigator.maxTouchPoints > 0;

// What the tests and benchmarks read.
export const state = window.ravivozu = {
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
  keeping: 'unknown',    // how long the storage keeps forms: lasting, private or unknown
  audioProblem: null,    // why the music, wanted, is missing
  // The text page as it is now; the picture as drawn dot for dot (a PNG data URL) and the size
  // of the visible canvas in its own pixels come with the canvas (layout.js).
  screenText: () => Module.UTF8ToString(Module._ravivozu_screen_text()),
  picture: null,
  canvasSize: null,
};

// The module's functions are called directly: ccall, called while the run waits, hands back
// a promise. A string goes in as a copy on the module's heap.
export function withString(text, call) {
  const size = Module.lengthBytesUTF8(text) + 1;
  const pointer = Module._malloc(size);
  Module.stringToUTF8(text, pointer, size);
  try {
    return call(pointer);
  } finally {
    Module._free(pointer);
  }
}

// A string the module hands back.
export function textAt(pointer) {
  return Module.UTF8ToString(pointer);
}
