// The form folder in the browser's storage, one record a file, shared by every tab of the page.
// Each tab runs the program on a copy of the folder in memory. A tab saves only the files its
// own runs created, and a run takes a name for a new file only where no record has it: one
// transaction reads the name and adds it, and the browser runs such transactions one at a time
// across tabs. So no tab ever removes or overwrites a file another tab wrote, whatever its copy
// of the folder holds, and a file a run left unfinished keeps its name until the candidate
// deletes it. The files a run is writing are held for its tab by the browser's Web Locks,
// so no other tab deletes one under it; and every change is told to the other tabs, whose
// lists then show it.
window.RavivozuForms = (() => {
'use strict';

const DATABASE = 'ravivozu-forms', STORE = 'files';
// A save the storage never answers (some refusals end the browser's transaction without a
// word) is taken as refused after a while.
const ANSWER_TIMEOUT_MS = 10000;
const LOCK = 'ravivozu-form ';  // and a file's name: held while a run writes it or it is deleted

let folder = null, state = null, showAgain = () => {};
let db = null;
let fsWrite = null, fsRename = null, fsUnlink = null;  // the file system's own calls
const own = new Set();      // the names this tab's runs created: the only ones it saves
const current = new Set();  // those of the run going on
const dates = new Map();    // name -> when the file was last written (ms since 1970)
let pending = 0;
const holds = new Map();  // name -> what lets go of this tab's hold on it
let elsewhere = new Set();  // the names another tab holds
const locks = navigator.locks;
const others = window.BroadcastChannel ? new BroadcastChannel('ravivozu-forms') : null;

function describe(error) {
  if (!error) return 'unknown error';
  if (error.name && error.message) return error.name + ': ' + error.message;
  return String(error.message || error.name || error);
}

// Each refusal shows the forms again, so that what is offered from memory is up to date.
function fail(error) {
  state.storageError = describe(error);
  showAgain();
}

// Takes this tab's hold on a name; false where another tab holds it.
function hold(name) {
  if (!locks) return Promise.resolve(true);
  return new Promise((answer) => {
    locks.request(LOCK + name, { ifAvailable: true }, (lock) => {
      answer(lock !== null);
      return lock && new Promise((letGo) => holds.set(name, letGo));
    });
  });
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
    if (others) others.postMessage('changed');
  }, fail).finally(() => {
    if (--pending === 0) state.saving = false;
  });
}

function save(name) {
  const bytes = FS.readFile(pathOf(name));
  const date = Date.now();
  dates.set(name, date);
  if (db) track(transaction('readwrite', (store) => store.put({ bytes, date }, name)));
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
  };
  FS.unlink = function (path) {
    fsUnlink.call(this, path);
    const name = nameOf(path);
    if (!own.has(name)) return;
    own.delete(name);
    current.delete(name);
    dates.delete(name);
    letGo(name);
    if (db) track(transaction('readwrite', (store) => store.delete(name)));
  };
}

// The copy in memory takes in what the other tabs wrote (and gives up what they removed).
async function refresh() {
  if (!db) return;
  let found;
  try {
    found = await transaction('readonly', (store) => ({
      names: store.getAllKeys(), records: store.getAll() }));
  } catch (error) {
    fail(error);
    return;
  }
  elsewhere = await heldElsewhere().catch(() => new Set());
  const records = new Map(found.names.result.map((name, i) => [name, found.records.result[i]]));
  for (const name of listedNames())
    if (!own.has(name) && !records.has(name)) fsUnlink.call(FS, pathOf(name));
  for (const [name, record] of records) {
    if (own.has(name) || typeof name !== 'string' || name.includes('/')) continue;
    FS.writeFile(pathOf(name), record.bytes);
    dates.set(name, record.date);
  }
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
          const same = probe.result && probe.result.bytes.length === file.bytes.length &&
                       probe.result.bytes.every((byte, i) => byte === file.bytes[i]);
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
  try {
    const r = indexedDB.open(DATABASE, 1);
    r.onupgradeneeded = () => r.result.createObjectStore(STORE);
    db = await request(r);
  } catch (error) {
    state.storageError = describe(error);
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
      if (found.record || !free) {
        letGo(name);
        if (found.record) {
          FS.writeFile(path, found.record.bytes);
          dates.set(name, found.record.date);
        }
        return false;
      }
      if (others) others.postMessage('changed');
    } catch (error) {
      fail(error);  // the run writes it all the same, for this tab's copy
    }
  } else if (!free) {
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
  if (others) others.postMessage('changed');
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

return { open, claim, refresh, release, list, remove };
})();
