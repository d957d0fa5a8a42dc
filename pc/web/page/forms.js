// The forms the page offers: the last run's first, then every other form this browser keeps
// (form-store.js keeps them in the browser's storage, shared with the page's other tabs).
import { state, textAt } from './page-state.js';
import { forgetDownloads, formChoices } from './sending.js';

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

// Where the form is, for the live region at the end.
let formWhere = '';

export function whereTheFormIs() {
  return formWhere;
}

// The last run's form first, then every other form this browser keeps, each with the same
// choices; a form is offered once.
export function showForms() {
  // The control that has the focus keeps it when the list is shown again.
  const focused = formsBox.contains(document.activeElement) && document.activeElement.closest('li')
    ? [document.activeElement.closest('li').dataset.form, document.activeElement.textContent]
    : null;
  formsBox.replaceChildren();
  forgetDownloads();
  formWhere = '';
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

export function checkPrivate() {
  if (!navigator.storage || !navigator.storage.estimate) return Promise.resolve();
  return navigator.storage.estimate().then((estimate) => {
    state.privateStorage = typeof estimate.quota === 'number' && estimate.quota < PRIVATE_QUOTA;
  }).catch(() => {});
}
