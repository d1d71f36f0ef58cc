#!/usr/bin/env bash
# The installed program and manual page: where `cmake --install` puts them, that the page is the
# one in man/, that man finds it by name under the prefix, that it lints clean, renders without
# warnings and shows its examples as the program prints them.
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

  # As man shows it, in a UTF-8 locale and in plain ASCII: no warning of groff's.
  for locale in C.UTF-8 C; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "man --warnings -l in locale $locale:
$warnings"
  done

  # The examples' result lines with the two empty rows between them that the program prints,
  # under man (which squeezes rows of blanks into one) as under mandoc.
  result_rows() {
    sed 's/\xc2\xa0//g; s/^[[:space:]]*//; s/[[:space:]]*$//' |
      grep -A 3 '^TOTAL B.T.U. PER HOUR ARE' | grep -v '^--$'
  }
  expected_rows="TOTAL B.T.U. PER HOUR ARE  1500


TONNAGE SIZE = .125
TOTAL B.T.U. PER HOUR ARE  0


TONNAGE SIZE = 0
TOTAL B.T.U. PER HOUR ARE  1500


TONNAGE SIZE = .125"
  renderers=("man -l" "mandoc -T utf8")
  for renderer in "${renderers[@]}"; do
    rows=$(export LC_ALL=C.UTF-8 MANWIDTH=80; $renderer "$page" 2>/dev/null | col -b | result_rows)
    [[ "$rows" == "$expected_rows" ]] || fail "$renderer: the examples' result lines are
$rows"
  done
fi

finish
