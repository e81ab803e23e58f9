// The site's service worker: the page starts with no network once it has
// been visited. Every file of the site is cached when the worker is
// installed; each request for one goes to the network first (revalidated,
// so a changed file is served at the next visit and replaces its cached
// copy) and is answered from the cache when the network fails. The map is
// not here: the page keeps it in IndexedDB.
'use strict';

const SITE_FILES = [@VANTOR_SITE_LIST@];
const CACHE = 'vantor-site';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(SITE_FILES.map((name) => new Request(name, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

// Pages open already are answered by this worker from now on.
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// The site file a request asks for (the folder itself is index.html), or null.
function siteFile(url) {
  const asked = new URL(url), scope = new URL('./', self.location.href);
  if (asked.origin !== scope.origin || !asked.pathname.startsWith(scope.pathname))
    return null;
  const name = asked.pathname.slice(scope.pathname.length) || 'index.html';
  return SITE_FILES.includes(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const name = event.request.method === 'GET' ? siteFile(event.request.url) : null;
  if (!name)
    return; // anything else (a map file fetched by a test, say) goes its own way
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    let response;
    try {
      response = await fetch(event.request, {cache: 'no-cache'});
    } catch (e) {
      const kept = await cache.match(name);
      if (kept)
        return kept;
      throw e;
    }
    if (response.ok)
      await cache.put(name, response.clone());
    return response;
  })());
});
