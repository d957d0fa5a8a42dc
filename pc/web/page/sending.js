// Sending a form to the group: what the settings file beside the page names, and the choices
// each form offers (share it, mail it, download it).
import { state, textAt } from './page-state.js';

// The page's own settings file, put beside it by whoever hosts it (see the README).
const SETTINGS_FILE = 'settings.json';

// The settings file names where forms go: { "email": "...", "line": "..." }, both optional. A
// page without one offers the download alone; a file that cannot be read counts as none.
export function readSettings() {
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
    lines.push(textAt(Module._ravivozu_decode(pointer, line.length)));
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

// The downloads offered so far are given up: the list is made again.
export function forgetDownloads() {
  linkedUrls.forEach((url) => URL.revokeObjectURL(url));
  linkedUrls = [];
}

function downloadLink(name, bytes, text) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  linkedUrls.push(link.href);
  link.download = name;
  link.textContent = text || 'Download';
  return link;
}

// What can be done with a form, in this order: share it, mail it to the group, download it.
export function formChoices(name, bytes) {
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
