// Keeps the page's files in the browser, so that the page starts and keeps forms with no
// network after one visit. Each file comes from the network while there is one (so a new
// version of the page is what the next visit gets, and is kept in place of the old one) and
// from what was kept when there is none.
'use strict';

const KEPT = 'ravivozu-page';
// What the run needs, all kept or none; the icons where the build put them in.
const FILES = ['./', 'index.html', 'form-store.js', 'picture-drawer.js', 'page.js', 'page-state.js',
               'layout.js', 'sound.js', 'keys.js', 'reading.js', 'forms.js', 'sending.js',
               'page.css', 'ravivozu-audio.js', 'ravivozu-chip.wasm', 'ravivozu.js', 'ravivozu.wasm',
               'manifest.webmanifest'];
const ICONS = ['icon-32.png', 'icon-256.png'];
// The group's settings file, which the host may have changed or left out: kept as the rest, but
// a host without it (or the network gone before it was kept) is answered as "no settings", not
// as an error that every load would log.
const SETTINGS = 'settings.json';
const NO_SETTINGS = () => new Response(null, { status: 204 });

const fresh = (file) => new Request(file, { cache: 'reload' });

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(KEPT).then((cache) => cache.addAll(FILES.map(fresh))
    .then(() => Promise.all([...ICONS, SETTINGS].map((file) => cache.add(fresh(file))
      .catch(() => {})))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const settings = url.pathname === new URL(SETTINGS, self.location).pathname;
  event.respondWith(fetch(request, { cache: 'no-cache' }).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(KEPT).then((cache) => cache.put(request, copy)));
    }
    if (!settings || response.status !== 404) return response;
    // The host has taken its settings away: none offline either.
    event.waitUntil(caches.open(KEPT).then((cache) => cache.delete(request,
                                                                   { ignoreSearch: true })));
    return NO_SETTINGS();
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept ||
    (settings ? NO_SETTINGS() : Response.error()))));
});
