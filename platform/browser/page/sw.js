// Keeps the site's files, so that the page opens and runs without the network once it has been
// seen. The build names the cache after the files' contents: a changed site installs a worker
// of a new name, which fetches them anew and drops the old cache.
const Cache = "brisalven-@SITE_VERSION@";
const Files = ["./", "index.html", "brisalven.js", "brisalven.wasm", "manifest.webmanifest",
               "icon.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Files))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== Cache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(Cache)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
