# `cmake --install` of the web build puts the site, and only the site, under share/brisalven/web.
source "$(dirname "$0")/install_into_temporary_prefix.sh"
expected=$'share/brisalven/web/brisalven.js\nshare/brisalven/web/brisalven.wasm\nshare/brisalven/web/index.html'
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[[ "$installed" == "$expected" ]] || fail "installed files:"$'\n'"$installed"
grep -q '<script src="brisalven.js"></script>' "$prefix/share/brisalven/web/index.html" ||
  fail "the page does not load brisalven.js"
finish
