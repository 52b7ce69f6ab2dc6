// Keeps the page usable offline: every file it loads is cached, and served from the cache when
// the network is gone (the network first, so that a rebuilt page is seen at once).
const kCache = 'oxdos-v1';
const kFiles = ['./', 'index.html', 'page.css', 'page.js', 'font.js', 'oxdos.js', 'oxdos.wasm'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(kCache).then((c) => c.addAll(kFiles)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(fetch(e.request).then((response) => {
    const copy = response.clone();
    caches.open(kCache).then((c) => c.put(e.request, copy));
    return response;
  }).catch(() => caches.match(e.request, { ignoreSearch: true })));
});
