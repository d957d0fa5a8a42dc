// What a screen reader is told: what the program's screen asks, read from the text page itself,
// said in the page's live region.
import { state } from './page-state.js';

const saidLine = document.getElementById('said');
const sayAnswerButton = document.getElementById('say-answer');

// The screen's phrases are runs of letters between the pictures' block and frame characters,
// on one background colour; the highlighted one of a row of items is the menu's bar, and the
// answer being typed (the field where the cursor is) is said only when asked for. What is new
// on the screen, once it has stood still for a moment, goes to the live region.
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

// Pictures drawn with letters: a word with a dollar sign or a backquote in it is a stroke of one
// ("S$", ".$$$$$s", "`$$$$$\""), and a run of them is the picture, not words; the words beside
// one are read without it.
const ART_WORD = /[$`]/u;

function withoutArt(text) {
  const words = text.split(' ');
  const art = words.filter((word) => ART_WORD.test(word)).length;
  if (art === 0) return text;
  if (art * 2 >= words.length) return '';
  return words.filter((word) => !ART_WORD.test(word)).join(' ');
}

// An artist's tag: one word alone on its row at the right of a picture, or in dark grey,
// nothing after it (a title in a frame has the frame on both sides).
function isTag(phrase, onRow, glyphs) {
  if (onRow.length !== 1 || phrase.text.includes(' ')) return false;
  if (glyphs.slice(phrase.to).some((glyph) => glyph !== ' ')) return false;
  return (phrase.colour & 0x0F) === 8 || glyphs.slice(0, phrase.from).some((g) => NOT_TEXT.test(g));
}

// The screen's phrases in reading order: { row, from, to, text, background }.
function phrases(rows, cells) {
  const found = [];
  rows.forEach((row, y) => {
    const glyphs = Array.from(row);
    const onRow = [];
    let start = -1;
    const close = (end) => {
      if (start < 0) return;
      const text = withoutArt(spoken(glyphs.slice(start, end).join('')));
      const colour = cells[(y * 80 + start) * 2 + 1];
      if ((text.match(/\p{L}/gu) || []).length >= 2)
        onRow.push({ row: y, from: start, to: end, text, colour, background: colour >> 4 });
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
    found.push(...onRow.filter((p) => !isTag(p, onRow, glyphs)));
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
    // Two phrases with a picture between them are one line ("membership", the group's mark,
    // "application").
    if (row.length === 2) {
      if (p === row[0]) account.push(p.text + ' ' + row[1].text);
      continue;
    }
    const alike = row.filter((q) => q.background === p.background).length;
    const highlighted = row.length >= 3 && alike === 1;
    account.push(highlighted ? p.text + ' (highlighted)' : p.text);
  }
  return account;
}

// What a tap on the cell at `column`, `row` of the screen asks for: an item of a row of items
// (the menu's bar) says how many steps it is right of the highlighted one, the prompt to go on
// none; null for anything else.
export function tappedItem(column, row) {
  const cells = screenCells();
  const rows = state.screenText().split('\n').slice(0, 25);
  const found = phrases(rows, cells).filter((p) => p.row === row);
  const hit = found.find((p) => p.from <= column && column < p.to);
  if (!hit) return null;
  if (gist(hit.text).includes('press enter')) return 0;
  const alike = (p) => found.filter((q) => q.background === p.background).length;
  const highlighted = found.length >= 3 ? found.findIndex((p) => alike(p) === 1) : -1;
  return highlighted < 0 ? null : found.indexOf(hit) - highlighted;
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

export function say(text) {
  if (!text) return;
  saidLine.textContent = text;
  state.said.push({ at: performance.now(), text });
}

// A run begins: nothing of its screen said yet.
export function startReading() {
  lastReading = null;
  lastSaid = [];
}

export function screenChanged() {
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
  sayNews(account);
}

// The program may write again what a picture already showed, in its own lettering, and an
// animation moves the marks around a line; an item that lost the highlight is not news either.
function sayNews(account) {
  const before = new Set(lastSaid.map(gist));
  const fresh = account.filter((text) => !before.has(gist(text)) &&
                                         !before.has(gist(text + ' (highlighted)')));
  lastSaid = account;
  if (fresh.length > 0) say(fresh.join('. ').replace(/([.:?!])\. /g, '$1 '));
}

// A key is about to reach the program: what the screen asks now is said first, still or not,
// so that a question answered at once (before the screen stood still) is said all the same.
export function beforeKey() {
  if (state.phase === 'running' && lastReading !== null) sayNews(screenAccount());
}

export function sayAnswer() {
  const text = fieldText();
  say(text ? 'Your answer: ' + text : 'Your answer is empty.');
}

sayAnswerButton.addEventListener('click', sayAnswer);
