// The form folder in the browser's storage, one record a file, shared by every tab of the page.
// Each tab runs the program on a copy of the folder in memory. A tab saves only the files its
// own runs created, and a run takes a name for a new file only where no record has it: one
// transaction reads the name and adds it, and the browser runs such transactions one at a time
// across tabs. So no tab ever removes or overwrites a file another tab wrote, whatever its copy
// of the folder holds, and a file a run left unfinished keeps its name until the candidate
// deletes it. The files a run is writing are held for its tab by the browser's Web Locks,
// so no other tab deletes one under it; and every change is told to the other tabs, whose
// lists then show it.
// A browser may refuse any of this at any moment (site data blocked, a full disk, a store
// gone): the tab then stops using the storage, says so once, and the run goes on with the
// folder in memory, whose form the page offers at the end.
window.RavivozuForms = (() => {
'use strict';

const DATABASE = 'ravivozu-forms', STORE = 'files';
// A save the storage never answers (some refusals end the browser's transaction without a
// word) is taken as refused after a while.
const ANSWER_TIMEOUT_MS = 10000;
const LOCK = 'ravivozu-form ';  // and a file's name: held while a run writes it or it is deleted

let folder = null, state = null, showAgain = () => {};
let db = null;  // null without the storage, or once the browser has refused it
let fsWrite = null, fsRename = null, fsUnlink = null;  // the file system's own calls
const own = new Set();      // the names this tab's runs created: the only ones it saves
const current = new Set();  // those of the run going on
const dates = new Map();    // name -> when the file was last written (ms since 1970)
let pending = 0;
const holds = new Map();  // name -> what lets go of this tab's hold on it
let elsewhere = new Set();  // the names another tab holds
let locks = navigator.locks;
let others = null;  // the channel to the other tabs
let refusedAtLoad = null;
try {
  if (window.BroadcastChannel) others = new BroadcastChannel('ravivozu-forms');
} catch (error) {
  refusedAtLoad = error;
}

function describe(error) {
  if (!error) return 'unknown error';
  if (error.name && error.message) return error.name + ': ' + error.message;
  return String(error.message || error.name || error);
}

// The browser refused the storage, a lock or the channel: this tab keeps its folder in memory
// from now on, and the forms are shown again, so that what is offered from memory is up to
// date and the refusal said.
function refused(error) {
  db = null;
  locks = null;
  others = null;
  if (state.storageError) return;
  state.storageError = describe(error);
  console.warn('The form folder is kept in memory only: ' + state.storageError);
  showAgain();
}

function tellOthers() {
  try {
    if (others) others.postMessage('changed');
  } catch (error) {
    refused(error);
  }
}

// Takes this tab's hold on a name; false where another tab holds it. Where the browser refuses
// the lock, no other tab can be writing under it either.
async function hold(name) {
  if (!locks) return true;
  try {
    return await new Promise((answer, refuse) => {
      locks.request(LOCK + name, { ifAvailable: true }, (lock) => {
        answer(lock !== null);
        return lock && new Promise((letGo) => holds.set(name, letGo));
      }).catch(refuse);
    });
  } catch (error) {
    refused(error);
    return true;
  }
}

function letGo(name) {
  const release = holds.get(name);
  holds.delete(name);
  if (release) release();
}

// The names the other tabs hold now.
async function heldElsewhere() {
  if (!locks) return new Set();
  const { held } = await locks.query();
  return new Set(held.map((lock) => lock.name).filter((lock) => lock.startsWith(LOCK))
    .map((lock) => lock.slice(LOCK.length)).filter((name) => !holds.has(name)));
}

// The name of a file right in the folder, null for anything else. The program's calls name
// files from the current folder.
function nameOf(path) {
  if (typeof path !== 'string') return null;
  if (!path.startsWith('/')) path = FS.cwd() + '/' + path;
  if (!path.startsWith(folder + '/')) return null;
  const name = path.slice(folder.length + 1);
  return name && !name.includes('/') ? name : null;
}

const pathOf = (name) => folder + '/' + name;

// What the storage answers, taken as refused where it does not answer in time.
function answered(promise) {
  let timer;
  const late = new Promise((_, refuse) => {
    timer = setTimeout(() => refuse(new Error('the browser\'s storage did not answer')),
                       ANSWER_TIMEOUT_MS);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

// Runs `work(store)` in one transaction; answers what it returned once the transaction is done.
function transaction(mode, work) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the browser\'s storage did not answer')),
                             ANSWER_TIMEOUT_MS);
    let tx, result;
    try {
      tx = db.transaction(STORE, mode);
      result = work(tx.objectStore(STORE));
    } catch (error) {
      clearTimeout(timer);
      reject(error);
      return;
    }
    tx.oncomplete = () => {
      clearTimeout(timer);
      resolve(result);
    };
    tx.onabort = tx.onerror = () => {
      clearTimeout(timer);
      reject(tx.error || new Error('the browser\'s storage refused the change'));
    };
  });
}

function track(promise) {
  state.saving = true;
  ++pending;
  promise.then(() => {
    ++state.saves;
    tellOthers();
  }, refused).finally(() => {
    if (--pending === 0) state.saving = false;
  });
}

// With the storage refused, what the page offers from memory is shown again as the run writes
// it, once for all the writes of a moment.
let showing = false;
function showSoon() {
  if (db || !state.storageError || showing) return;
  showing = true;
  setTimeout(() => {
    showing = false;
    showAgain();
  }, 100);
}

function save(name) {
  const bytes = FS.readFile(pathOf(name));
  const date = Date.now();
  dates.set(name, date);
  if (db) track(transaction('readwrite', (store) => store.put({ bytes, date }, name)));
  showSoon();
}

// The program's writes, renames and removals in the folder reach the storage, for its own files.
function watch() {
  fsWrite = FS.write;
  fsRename = FS.rename;
  fsUnlink = FS.unlink;
  FS.write = function (stream, ...rest) {
    const written = fsWrite.call(this, stream, ...rest);
    const name = nameOf(stream.path);
    if (own.has(name)) save(name);
    return written;
  };
  FS.rename = function (from, to) {
    fsRename.call(this, from, to);
    const old = nameOf(from), name = nameOf(to);
    if (!own.has(old) || name === null) return;
    own.delete(old);
    current.delete(old);
    dates.delete(old);
    letGo(old);
    own.add(name);
    const bytes = FS.readFile(pathOf(name)), date = Date.now();
    dates.set(name, date);
    if (db) {
      track(transaction('readwrite', (store) => {
        store.put({ bytes, date }, name);
        store.delete(old);
      }));
    }
    showSoon();
  };
  FS.unlink = function (path) {
    fsUnlink.call(this, path);
    const name = nameOf(path);
    if (takenElsewhere.has(name)) showTaken(name);
    if (!own.has(name)) return;
    own.delete(name);
    current.delete(name);
    dates.delete(name);
    letGo(name);
    if (db) track(transaction('readwrite', (store) => store.delete(name)));
    showSoon();
  };
}

// The bytes of a record of the store that is a form, null for anything else.
function formBytes(record) {
  return record && record.bytes instanceof Uint8Array ? record.bytes : null;
}

// Whether a name of the store can be a file right in the folder.
function plainName(name) {
  return typeof name === 'string' && name !== '' && name !== '.' && name !== '..' &&
         !/[/\0]/.test(name);
}

// Shows what another tab wrote (or a page of the same site, or a store damaged) in the copy;
// false where the record is no form or its name no file of the folder.
function copyIn(name, record) {
  const bytes = formBytes(record);
  if (!plainName(name) || !bytes) return false;
  try {
    FS.writeFile(pathOf(name), bytes);
  } catch (error) {
    return false;
  }
  if (typeof record.date === 'number') dates.set(name, record.date);
  else dates.delete(name);
  return true;
}

const passedOver = new Set();  // what is no form in the store, said once each

// The copy in memory takes in what the other tabs wrote (and gives up what they removed).
async function refresh() {
  if (!db) return;
  let found;
  try {
    found = await transaction('readonly', (store) => ({
      names: store.getAllKeys(), records: store.getAll() }));
  } catch (error) {
    refused(error);
    return;
  }
  elsewhere = await heldElsewhere().catch((error) => {
    refused(error);
    return new Set();
  });
  const names = found.names.result, records = found.records.result;
  const forms = new Set(names.filter((name, i) => plainName(name) && formBytes(records[i])));
  for (const name of listedNames())
    if (!own.has(name) && !forms.has(name)) fsUnlink.call(FS, pathOf(name));
  const strange = [];
  names.forEach((name, i) => {
    if (own.has(name) || copyIn(name, records[i])) return;
    const shown = JSON.stringify(name) || String(name);
    if (!passedOver.has(shown)) strange.push(shown);
    passedOver.add(shown);
  });
  if (strange.length > 0)
    console.warn('Passed over in the page\'s storage, being no form: ' + strange.join(', '));
}

// Earlier versions of the page kept the whole folder in one database named for it, a record a
// path ({ timestamp, mode, contents } for a file). Its forms move into the store, each under its
// own name where that is free and otherwise under the next free NAME-2.FRM, NAME-3.FRM, ...;
// then the old database goes. Opening a database that is not there would make it: that open
// is called off.
const OLD_STORE = 'FILE_DATA';
const REGULAR_FILE = 0o100000, FILE_TYPE = 0o170000;

async function moveOlderForms() {
  const older = await new Promise((resolve) => {
    const r = indexedDB.open(folder);
    r.onupgradeneeded = () => r.transaction.abort();
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => resolve(null);
  });
  if (!older) return;
  const files = [];
  if (older.objectStoreNames.contains(OLD_STORE)) {
    const tx = older.transaction(OLD_STORE, 'readonly');
    const [paths, entries] = await Promise.all([request(tx.objectStore(OLD_STORE).getAllKeys()),
                                                request(tx.objectStore(OLD_STORE).getAll())]);
    paths.forEach((path, i) => {
      const entry = entries[i], name = nameOf(path);
      if (name && entry && entry.contents && (entry.mode & FILE_TYPE) === REGULAR_FILE)
        files.push({ name, bytes: new Uint8Array(entry.contents),
                     date: entry.timestamp instanceof Date ? entry.timestamp.getTime() : Date.now() });
    });
  }
  older.close();
  await transaction('readwrite', (store) => {
    for (const file of files) {
      const put = (n) => {
        const name = n < 2 ? file.name : file.name.replace(/(\.[^.]*)?$/, (ext) => `-${n}${ext}`);
        const probe = store.get(name);
        probe.onsuccess = () => {
          const kept = formBytes(probe.result);
          const same = kept && kept.length === file.bytes.length &&
                       kept.every((byte, i) => byte === file.bytes[i]);
          if (probe.result === undefined) store.add({ bytes: file.bytes, date: file.date }, name);
          else if (!same) put(n + 1);
        };
      };
      put(1);
    }
  });
  // A tab of an earlier version still open keeps it until that tab closes.
  indexedDB.deleteDatabase(folder);
}

// Makes the folder and fills it from the storage.
async function open(path, sharedState, show) {
  folder = path;
  state = sharedState;
  showAgain = show;
  FS.mkdir(folder);
  FS.chdir(folder);
  watch();
  if (refusedAtLoad) {
    refused(refusedAtLoad);
    return;
  }
  try {
    const r = indexedDB.open(DATABASE, 1);
    r.onupgradeneeded = () => r.result.createObjectStore(STORE);
    db = await answered(request(r));
  } catch (error) {
    refused(error);
    return;
  }
  await moveOlderForms().catch(() => {});  // they stay where they are for the next visit
  await refresh();
  if (others) others.onmessage = changedElsewhere;
}

// Another tab changed the folder: the list shows it, unless a run is on here (its end shows
// the folder anew). Changes that come while the folder is being read are read after.
let reading = null, readAgain = false;
function changedElsewhere() {
  if (state.phase === 'running') return;
  if (reading) {
    readAgain = true;
    return;
  }
  reading = refresh().then(() => {
    reading = null;
    if (state.phase !== 'running') showAgain();
    if (readAgain) {
      readAgain = false;
      changedElsewhere();
    }
  });
}

// A name another tab has: the run gives up the file it has just created under it, and in its
// place the copy shows that tab's (another file, as in a folder two runs share), as the storage
// has it, or empty while nothing is written under it yet, until the storage says what became
// of it. So the run, looking at the name again, finds it taken and goes on to the next.
const takenElsewhere = new Map();  // name -> the other tab's record (undefined: none yet)

function showTaken(name) {
  const record = takenElsewhere.get(name);
  takenElsewhere.delete(name);
  try {
    if (record === undefined || !copyIn(name, record)) FS.writeFile(pathOf(name), new Uint8Array(0));
  } catch (error) {
    // A name the folder cannot hold is taken all the same.
  }
}

// Takes the name of a file the run has just created for the run: false where another tab
// holds that name or a record has it already (another tab's file, live or left), and the copy
// then shows that file.
async function claim(path) {
  const name = nameOf(path);
  if (name === null) return true;
  const free = await hold(name);
  if (db) {
    try {
      const found = await transaction('readwrite', (store) => {
        const probe = store.get(name);
        const out = {};
        probe.onsuccess = () => {
          out.record = probe.result;
          if (free && probe.result === undefined)
            store.add({ bytes: new Uint8Array(0), date: Date.now() }, name);
        };
        return out;
      });
      if (found.record !== undefined || !free) {
        letGo(name);
        takenElsewhere.set(name, found.record);
        return false;
      }
      tellOthers();
    } catch (error) {
      refused(error);  // the run writes it all the same, for this tab's copy
    }
  } else if (!free) {
    takenElsewhere.set(name, undefined);
    return false;
  }
  own.add(name);
  current.add(name);
  dates.set(name, Date.now());
  return true;
}

// The run has ended: its files may be deleted now.
function release() {
  for (const name of current) letGo(name);
  current.clear();
  tellOthers();
}

function listedNames() {
  return FS.readdir(folder).filter((name) => {
    if (name === '.' || name === '..') return false;
    return FS.isFile(FS.stat(pathOf(name)).mode);
  }).sort();
}

// A finished form ends with its <EOF> line; a run broken off leaves it without.
const END = '<EOF>\r\n';
function finished(bytes) {
  if (bytes.length < END.length) return false;
  return String.fromCharCode(...bytes.subarray(bytes.length - END.length)) === END;
}

// The files kept, by name: { name, bytes, date (a Date or null), unfinished, elsewhere (a run
// in another tab is writing it), removable }.
function list() {
  return listedNames().map((name) => {
    const bytes = FS.readFile(pathOf(name));
    return { name, bytes, date: dates.has(name) ? new Date(dates.get(name)) : null,
             unfinished: !finished(bytes), elsewhere: elsewhere.has(name),
             removable: !current.has(name) && !elsewhere.has(name) };
  });
}

// A kept file's bytes as they are now; null where it is gone.
function bytes(name) {
  try {
    return FS.readFile(pathOf(name));
  } catch (error) {
    return null;
  }
}

// Deletes a kept file, the candidate's choice; never one a run writes, here or in another tab.
// Answers whether it was deleted.
function remove(name) {
  if (current.has(name)) return Promise.resolve(false);
  const removed = hold(name).then(async (free) => {
    if (!free) {
      elsewhere.add(name);
      return false;
    }
    try {
      fsUnlink.call(FS, pathOf(name));
      own.delete(name);
      dates.delete(name);
      if (db) await transaction('readwrite', (store) => store.delete(name));
      return true;
    } finally {
      letGo(name);
    }
  });
  track(removed);
  return removed.catch(() => false);
}

return { open, claim, refresh, release, list, bytes, remove };
})();
