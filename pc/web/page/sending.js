// Sending a form to the group: what the settings file beside the page names, and the choices
// each form offers (share it, mail it, download it).
import { state } from './page-state.js';

// The group's settings file, named in the page where it is built with one (see the README): a
// page built without asks for none, so a host's file beside it is never read.
const settingsFile = () => {
  const named = document.querySelector('meta[name="ravivozu-settings"]');
  return named ? named.content : '';
};

// One plain address: letters, digits and . _ + - around one @, so that nothing in the file can
// add recipients, headers or a fragment to the mail, or show one address and mail another.
const PLAIN_ADDRESS = /^[A-Za-z0-9_+-]+(?:\.[A-Za-z0-9_+-]+)*@[A-Za-z0-9_+-]+(?:\.[A-Za-z0-9_+-]+)*$/;

// The settings file names where forms go: { "email": "...", "line": "..." }, both optional. A
// page without one offers the download alone; a file that cannot be read counts as none. The
// build checks the address as the page does; the page checks again what the host serves.
export function readSettings() {
  const file = settingsFile();
  if (!file) return Promise.resolve(null);
  return fetch(file, { cache: 'no-cache' }).then((response) => {
    if (!response.ok) return null;
    return response.json();
  }).then((settings) => {
    if (!settings || typeof settings !== 'object') return null;
    let email = typeof settings.email === 'string' ? settings.email.trim() : '';
    const line = typeof settings.line === 'string' ? settings.line.trim() : '';
    if (email && !PLAIN_ADDRESS.test(email)) {
      console.warn(file + ': ' + JSON.stringify(email) + ' is not one plain e-mail ' +
                   'address, so the page offers no mail');
      email = '';
    }
    return { email, line };
  }).catch(() => null);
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

// A mail link carries no file: the mail says what the candidate attaches, the form downloaded
// and the sample work.
function mailLink(name) {
  const subject = 'Application form ' + name;
  const body = 'My application form ' + name + ' is attached, with my sample work.';
  return 'mailto:' + state.settings.email + '?subject=' + encodeURIComponent(subject) +
         '&body=' + encodeURIComponent(body);
}

let linkedUrls = [];  // the downloads offered now, given up when the list is made again

// The downloads offered so far are given up: the list is made again.
export function forgetDownloads() {
  linkedUrls.forEach((url) => URL.revokeObjectURL(url));
  linkedUrls = [];
}

function blobUrl(bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  linkedUrls.push(url);
  return url;
}

// The bytes as they are when the link is followed: a run may have written more since the list
// was made.
function downloadLink(name, bytes, latest) {
  const link = document.createElement('a');
  link.href = blobUrl(bytes);
  link.download = name;
  link.textContent = 'Download';
  link.addEventListener('click', () => {
    const now = latest();
    if (now) link.href = blobUrl(now);
  });
  return link;
}

// What to do with the form, as the program's reminder says: send it with the sample work.
export function howToSend() {
  const share = navigator.share && navigator.canShare ? ' (or share it)' : '';
  if (state.settings && state.settings.email)
    return 'Download your form' + share + ', then e-mail it to ' + state.settings.email +
           ' with your sample work.';
  return 'Download your form' + share + ', then send it to the group with your sample work.';
}

// What can be done with a form, in this order: share it (where the browser hands files to mail
// or a chat), download it, mail it to the group. `latest` answers the form's bytes as they are
// now (null where they are the ones given).
export function formChoices(name, bytes, latest = () => null) {
  const choices = document.createElement('span');
  choices.className = 'choices';
  if (canShare(name, bytes)) {
    const share = document.createElement('button');
    share.type = 'button';
    share.className = 'share';
    share.textContent = 'Share';
    share.addEventListener('click', () => {
      navigator.share({ files: [formFile(name, latest() || bytes)], title: name }).catch(() => {});
    });
    choices.appendChild(share);
  }
  choices.appendChild(downloadLink(name, bytes, latest));
  if (state.settings && state.settings.email) {
    const mail = document.createElement('a');
    mail.className = 'mail';
    mail.href = mailLink(name);
    mail.textContent = 'E-mail to ' + state.settings.email;
    choices.appendChild(mail);
  }
  return choices;
}
