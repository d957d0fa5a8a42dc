// The keyboard: keys and text go to the program while a run is on; on touch screens a bar of
// the keys soft keyboards lack.
import { state, withString } from './page-state.js';
import { beforeKey, sayAnswer, tappedItem } from './reading.js';

const typing = document.getElementById('typing');
const stage = document.getElementById('stage');
const screenCanvas = document.getElementById('screen');
const keysBar = document.getElementById('keys');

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
  beforeKey();
  return withString(name, (key) => Module._ravivozu_key(key, shift, ctrl, alt));
}

// Types text into the run; answers how many keys of code page 437 it became there.
function typeText(text) {
  if (!text || state.phase !== 'running') return 0;
  beforeKey();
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

// A run begins: nothing typed yet, the keys go to the answer field.
export function startTyping() {
  typing.value = '';
  composed = [];
  typing.focus();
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
stage.addEventListener('click', (event) => {
  typing.focus();
  if (state.phase === 'running') chooseTapped(event);
});

// A tap (or a click) on an item of the menu in the picture chooses it, as the arrow keys and
// Enter would; one on the prompt to go on is Enter.
function chooseTapped(event) {
  const box = screenCanvas.getBoundingClientRect();
  const column = Math.floor((event.clientX - box.left) / box.width * 80);
  const row = Math.floor((event.clientY - box.top) / box.height * 25);
  if (column < 0 || column >= 80 || row < 0 || row >= 25) return;
  const steps = tappedItem(column, row);
  if (steps === null) return;
  for (let i = 0; i < Math.abs(steps); ++i) pressKey(steps > 0 ? 'ArrowRight' : 'ArrowLeft');
  pressKey('Enter');
}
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
