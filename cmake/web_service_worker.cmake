# cmake -DSITE=DIR -DTEMPLATE=sw.js -P web_service_worker.cmake: writes DIR/sw.js from the
# template, its cache named after the contents of the site's other files.
set(digests "")
foreach(name index.html page_later.js brisalven.wasm brisalven_house.js brisalven_house.wasm
             manifest.webmanifest icon.svg)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests ${digest})
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
