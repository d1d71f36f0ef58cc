# `cmake --install` of the web build puts the site, and only the site, under share/brisalven/web.
source "$(dirname "$0")/install_into_temporary_prefix.sh"
expected=$(for name in brisalven.wasm brisalven_house.js brisalven_house.wasm icon.svg index.html \
                        manifest.webmanifest page_later.js sw.js; do
             for form in "" .br .gz; do echo "share/brisalven/web/$name$form"; done
           done | sort)
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[[ "$installed" == "$expected" ]] || fail "installed files:"$'\n'"$installed"
# The program's JavaScript is in the page.
grep -q 'Module.instantiateWasm' "$prefix/share/brisalven/web/index.html" &&
  ! grep -q '<script src=' "$prefix/share/brisalven/web/index.html" ||
  fail "the page does not hold the program's JavaScript"
# Each compressed form holds the file itself.
for name in brisalven.wasm brisalven_house.js brisalven_house.wasm index.html page_later.js sw.js; do
  file="$prefix/share/brisalven/web/$name"
  gzip -dc "$file.gz" | cmp -s - "$file" || fail "$name.gz is not $name"
  brotli -dc "$file.br" | cmp -s - "$file" || fail "$name.br is not $name"
done
finish
