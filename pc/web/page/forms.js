// The forms the page offers: the last run's first, then every other form this browser keeps
// (form-store.js keeps them in the browser's storage, shared with the page's other tabs).
import { state, textAt } from './page-state.js';
import { forgetDownloads, formChoices, howToSend } from './sending.js';
import { say } from './reading.js';

export const forms = window.RavivozuForms;
export const FOLDER = '/forms';

const formsBox = document.getElementById('forms');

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

// What the live region says at the end: where the form is and what to do with it.
let endWords = '';

export function whereTheFormIs() {
  return endWords;
}

// A form's line: its name, what can be done with it, and a Delete where nothing writes it.
function formItem(form, label) {
  const item = document.createElement(label ? 'p' : 'li');
  item.dataset.form = form.name;
  if (label) item.append(label);
  const name = document.createElement('strong');
  name.textContent = form.name;
  item.appendChild(name);
  if (form.elsewhere) {
    item.appendChild(document.createTextNode(' (being written in another tab)'));
    item.className = 'unfinished';
  } else if (form.unfinished && !label) {
    const when = form.date ? ', last written ' + shownDate(form.date) : '';
    item.appendChild(document.createTextNode(' (unfinished' + when + ')'));
    item.className = 'unfinished';
  }
  item.appendChild(formChoices(form.name, form.bytes, () => forms.bytes(form.name)));
  if (form.removable) {
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'delete';
    remove.textContent = 'Delete';
    remove.setAttribute('aria-label', 'Delete ' + form.name);
    remove.addEventListener('click', () => forms.remove(form.name).then(showForms));
    item.append(' ', remove);
  }
  return item;
}

// The last run's form first, then every other form this browser keeps, each with the same
// choices; a form is offered once. Above them, where they are kept and for how long.
export function showForms() {
  // The control that has the focus keeps it when the list is shown again.
  const focusedItem = formsBox.contains(document.activeElement) &&
                      document.activeElement.closest('[data-form]');
  const focused = focusedItem
    ? [focusedItem.dataset.form, document.activeElement.textContent] : null;
  formsBox.replaceChildren();
  forgetDownloads();
  endWords = '';
  const all = forms.list();
  let last = null;
  if (state.phase === 'ended') {
    const reason = textAt(Module._ravivozu_unsaved_reason());
    const kept = textAt(Module._ravivozu_kept_form());
    if (reason) {
      const form = Module._ravivozu_unsaved_form();
      const [pointer, size] = new Uint32Array(Module.HEAPU8.buffer, form, 2);
      const bytes = Module.HEAPU8.slice(pointer, pointer + size);
      const p = formLine(reason.trim() + ' Your form from memory: ', 'QRB-APP.FRM', bytes);
      p.className = 'problem';
      formsBox.appendChild(p);
      endWords = 'Your form could not be kept: ' + reason.trim() + ' ' + howToSend();
    } else if (kept) {
      last = all.find((form) => form.name === kept) ||
             { name: kept, bytes: FS.readFile(FOLDER + '/' + kept) };
      const p = formItem(last, 'Your form: ');
      p.id = 'final-form';
      formsBox.appendChild(p);
      formsBox.appendChild(paragraph(howToSend(), 'how-to-send'));
      endWords = keptFor('Your form ' + kept, true) + ' ' + howToSend();
    }
    if (state.settings && state.settings.line)
      formsBox.appendChild(paragraph(state.settings.line, 'group-line'));
  }
  const listed = all.filter((form) => form !== last);
  if (!endWords && state.phase === 'ended' && listed.length > 0)
    endWords = keptFor((listed.length === 1 ? 'Your form ' : 'Your forms ') +
                       listed.map((form) => form.name).join(', '), listed.length === 1) +
               ' ' + howToSend();
  if (listed.length > 0) {
    formsBox.appendChild(paragraph(last ? 'Other forms kept in this browser:'
                                        : 'Forms kept in this browser:'));
    const list = document.createElement('ul');
    list.id = 'kept-forms';
    for (const form of listed) list.appendChild(formItem(form));
    formsBox.appendChild(list);
  }
  if (state.storageError) formsBox.prepend(paragraph(REFUSED_LINE, 'unkept'));
  else if (last || listed.length > 0)
    formsBox.appendChild(paragraph(keptFor('These forms', false), 'kept-for'));
  if (focused) {
    const same = [...formsBox.querySelectorAll('[data-form] a, [data-form] button')].find(
      (control) => control.closest('[data-form]').dataset.form === focused[0] &&
                   control.textContent === focused[1]);
    if (same) same.focus();
  }
  if (state.storageError && !refusalSaid) {
    refusalSaid = true;
    if (state.phase !== 'ended') say(REFUSED_LINE);
  }
}

// Storage the browser refused: the folder is in memory alone, for as long as the tab is open.
const REFUSED_LINE = 'This browser does not let the page keep files; your form will be ' +
                     'offered for download at the end.';
let refusalSaid = false;

// Where the forms named by `subject` stay and for how long, as far as the browser lets the page
// know (checkKeeping).
function keptFor(subject, one) {
  const [is, it] = one ? ['is', 'it'] : ['are', 'them'];
  if (state.storageError)
    return subject + ' ' + is + ' in this tab alone: this browser does not let the page keep files.';
  if (state.keeping === 'private')
    return subject + ' ' + is + ' kept in this browser only until this private window closes.';
  if (state.keeping === 'lasting')
    return subject + ' ' + is + ' kept in this browser until you delete ' + it + '.';
  return subject + ' ' + is + ' kept in this browser until you delete ' + it +
         ' (in a private window, only until the window closes).';
}

// Browsers keep a private window from the page (its quota is made to look like any other's),
// so the page goes by what the storage does: storage granted to last is no private window's,
// and a browser that keeps IndexedDB but refuses the site's own file system is one that hides
// a private window's files (Firefox). Where neither tells, the words hold either way.
export async function checkKeeping() {
  const storage = navigator.storage;
  state.keeping = 'unknown';
  if (!storage || state.storageError) return;
  try {
    if (storage.persisted && await storage.persisted()) {
      state.keeping = 'lasting';
      return;
    }
    if (storage.getDirectory) await storage.getDirectory();
  } catch (error) {
    if (error && error.name === 'SecurityError') state.keeping = 'private';
  }
}
