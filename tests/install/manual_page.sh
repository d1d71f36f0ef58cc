#!/usr/bin/env bash
# The installed program and manual page: where `cmake --install` puts them, that the page is the
# one in man/, that man finds it by name under the prefix, and that it lints clean.
# Usage: manual_page.sh CMAKE BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/install_into_temporary_prefix.sh"

[[ -x "$prefix/bin/brisalven" ]] || fail "no executable bin/brisalven"

page="$prefix/share/man/man1/brisalven.1.gz"
if [[ ! -f "$page" ]]; then
  fail "no manual page share/man/man1/brisalven.1.gz"
else
  gzip -dc "$page" | cmp -s - "$here/../../man/brisalven.1" || fail "the installed page differs from man/brisalven.1"
  found=$(mman -M "$prefix/share/man" -w brisalven 2>/dev/null) || true
  [[ "$found" == "$page" ]] || fail "man does not find brisalven(1) under the prefix: $found"
  # Every level, style suggestions included: mandoc's exit status is 0 only without any message.
  lint=$(mandoc -T lint -W style "$page" 2>&1) || fail "mandoc -T lint: ${lint:-exit status $?}"
fi

finish
