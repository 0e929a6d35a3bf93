// The page's service worker: it keeps the page's files so that a second visit starts without
// the network. scripts/web-dist.py fills in the version and the file list.
'use strict';
const VERSION = "@VERSION@";
const FILES = ["@FILES@"];
const CACHE = 'skyrain-' + VERSION;

self.addEventListener('install', (event) => {
  // The hashed files are in the browser's HTTP cache from the visit that installs this, so
  // this rarely downloads anything twice.
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('skyrain-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  const name = url.pathname.slice(url.pathname.lastIndexOf('/') + 1) || 'index.html';
  if (name === 'index.html') {
    // The page names this version's files: the network's copy first, so that a new version
    // is seen as soon as it is there; this one when offline.
    event.respondWith(fetch(req).then((res) => {
      if (res.ok) { const copy = res.clone(); caches.open(CACHE).then((c) => c.put('index.html', copy)); }
      return res;
    }).catch(() => caches.match('index.html', { cacheName: CACHE })));
    return;
  }
  // Everything else has its content in its name and never changes.
  event.respondWith(caches.match(name, { cacheName: CACHE }).then((hit) => hit || fetch(req)));
});
