// Keeps the site's files, so that the page opens and runs without the network once it has been
// seen. The build names the cache after the files' contents: a changed site installs a worker
// of a new name, which fetches them anew and drops the old cache.
const Cache = "brisalven-@SITE_VERSION@";
const Files = ["./", "index.html", "page_later.js", "brisalven.wasm", "brisalven_house.js",
               "brisalven_house.wasm", "manifest.webmanifest", "icon.svg"];

// The page has just fetched these: asked again only whether they changed, they come from the
// browser's cache.
self.addEventListener("install", (event) => {
  const requests = Files.map((file) => new Request(file, { cache: "no-cache" }));
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(requests))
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
