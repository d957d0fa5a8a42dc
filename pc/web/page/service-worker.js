// Keeps the page's files in the browser, so that the page starts and keeps forms with no
// network after one visit. Each version of the page is kept whole under its own name, and every
// load is served from the newest version kept whole: a tab fetches all its files as it loads
// (page.js), so it runs the version it loaded to its end, and a reload, with a network or
// without, runs the newest one whole. A newer version is fetched whole beside the one in use;
// only then does it become the one served. A load under way goes on with the version it began
// with, which goes once no tab is loading from it.
'use strict';

const VERSION = 'unbuilt';  // the build writes the page's version here
const KEPT = 'ravivozu-page-' + VERSION;
// Names the newest version kept whole, and the version of each tab still loading (by its id).
const NEWEST = 'ravivozu-newest';
const LOADING = 'loading/';
// What the run needs, all kept or none; the icons where the build put them in.
const FILES = ['./', 'index.html', 'form-store.js', 'picture-drawer.js', 'page.js', 'page-state.js',
               'layout.js', 'sound.js', 'keys.js', 'reading.js', 'forms.js', 'sending.js',
               'page.css', 'ravivozu-audio.js', 'ravivozu-chip.wasm', 'ravivozu.js', 'ravivozu.wasm',
               'manifest.webmanifest'];
const ICONS = ['icon-32.png', 'icon-256.png'];
// The group's settings file, where the page is built with one (the build names it here): a file
// of the version like the others, so that a host's copy of another build never mixes with it.
const SETTINGS = [];
const pathOf = (file) => new URL(file, self.location).pathname;
const versionFiles = new Set([...FILES, ...SETTINGS, ...ICONS].map(pathOf));

const fresh = (file) => new Request(file, { cache: 'reload' });

async function keepThisVersion() {
  const cache = await caches.open(KEPT);
  await cache.addAll([...FILES, ...SETTINGS].map(fresh));
  await Promise.all(ICONS.map((file) => cache.add(fresh(file)).catch(() => {})));
  await (await caches.open(NEWEST)).put('newest', new Response(KEPT));
  await dropUnused();
}

// The older versions no tab is loading from (and the one cache of the pages before versions
// were kept apart), with what is noted of tabs that are gone.
async function dropUnused() {
  const index = await caches.open(NEWEST);
  const live = new Set((await self.clients.matchAll({ includeUncontrolled: true, type: 'all' }))
    .map((client) => client.id));
  const used = new Set([await newest()]);
  for (const key of await index.keys()) {
    const id = new URL(key.url).pathname.split('/' + LOADING)[1];
    if (id === undefined) continue;
    if (live.has(id)) used.add(await (await index.match(key)).text());
    else await index.delete(key);
  }
  const older = (name) => !used.has(name) && /^ravivozu-page(-|$)/.test(name);
  await Promise.all((await caches.keys()).filter(older).map((name) => caches.delete(name)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepThisVersion().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function newest() {
  const named = await (await caches.open(NEWEST)).match('newest');
  return named ? named.text() : KEPT;
}

// The version a load is served from: a new page the newest one, noted until the page says its
// load is over; its files the version it began with.
async function versionFor(event) {
  const index = await caches.open(NEWEST);
  if (event.request.mode === 'navigate') {
    const name = await newest();
    if (event.resultingClientId)
      await index.put(LOADING + event.resultingClientId, new Response(name));
    return name;
  }
  const noted = event.clientId && await index.match(LOADING + event.clientId);
  return noted ? noted.text() : newest();
}

self.addEventListener('message', (event) => {
  if (event.data !== 'loaded' || !event.source) return;
  event.waitUntil(caches.open(NEWEST).then((index) => index.delete(LOADING + event.source.id))
    .then(dropUnused));
});

// The version's files from what was kept; anything else from the network while there is one,
// and as last fetched when there is none.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(versionFor(event).then((name) => caches.open(name)).then(async (cache) => {
    if (versionFiles.has(url.pathname)) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
    }
    let response;
    try {
      response = await fetch(request, { cache: 'no-cache' });
    } catch (error) {
      return (await cache.match(request, { ignoreSearch: true })) || Response.error();
    }
    if (response.ok) await cache.put(request, response.clone());
    return response;
  }));
});
