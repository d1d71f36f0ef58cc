#!/usr/bin/env bash
# The same fixtures through the installed command, a C program built against the installed
# header and library (found by pkg-config) and the Python module, or, given the JavaScript
# module's folder, through that: the same bytes from each.
# Usage: doors.sh CMAKE BUILD_DIR SOURCE_DIR [MODULE_DIR]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../install/install_into_temporary_prefix.sh"
source "$here/sanitizer_preload.sh"
source_dir=$3
module_dir=${4:-}

libdir=$(dirname "$(find "$prefix" -name 'brisalven.pc' -print -quit)")
export PKG_CONFIG_PATH=$libdir
if ! flags=$(pkg-config --cflags --libs brisalven); then
  fail "pkg-config does not find brisalven in $libdir"
  finish
fi
# As a C program is built: C99, every warning an error.
# shellcheck disable=SC2086
if ! cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$prefix/door" "$here/door.c" $flags \
    2>"$prefix/cc.log"; then
  fail "door.c does not build against the installed header: $(cat "$prefix/cc.log")"
  finish
fi
export LD_LIBRARY_PATH
LD_LIBRARY_PATH=$(pkg-config --variable=libdir brisalven)
sanitizer_preload "$LD_LIBRARY_PATH/libbrisalven.so.1"
export PYTHONPATH=$source_dir/python

empty_lines() { printf '\n%.0s' $(seq "$1"); }
fixtures=$prefix/fixtures
mkdir "$fixtures"
# The bedroom of docs/house.csv, typed; an Overflow; a run whose input ends early (a break).
printf '\n\n\n\n20\n2\n\n\n\n10\n30\n\n14\n2\n12\n2\n\n\n\n\n180\n\n180\n2\n300\n' \
  >"$fixtures/bedroom.lines"
printf 'sunArea.S=20\nshadingChoice.S=2\nsunArea.N=10\nsingleGlassArea=30\nwallLength.NorthOutside=14\nconstructionChoice.NorthOutside=2\nwallLength.OtherOutside=12\nconstructionChoice.OtherOutside=2\nceilingArea.InsulatedAttic=180\nfloorArea=180\npersons=2\nwatts=300\n' \
  >"$fixtures/bedroom.keys"
printf '3\n10\n1\n1E37\n1\n' >"$fixtures/overflow.lines"
printf 'doorWidth=3\nsunArea.NE=10\nshadingChoice.NE=1\nsunArea.E=1E37\nshadingChoice.E=1\n' \
  >"$fixtures/overflow.keys"
printf '3\n10\n' >"$fixtures/break.lines"

# same NAME EXPECTED_STATUS COMMAND... : the output and status of the program, then of each
# door, equal.
doors=("$prefix/door" "python3 $here/door.py")
[[ -z $module_dir ]] || doors=("node $here/door.mjs $module_dir/index.js")
check_lines() {
  local name=$1 expected=$2 status=0
  "$prefix/bin/brisalven" --output=json <"$fixtures/$name.lines" >"$fixtures/$name.command" || status=$?
  ((status == expected)) || fail "$name: the command ends with $status, not $expected"
  for door in "${doors[@]}"; do
    status=0
    $door lines <"$fixtures/$name.lines" >"$fixtures/$name.door" 2>"$fixtures/$name.err" || status=$?
    ((status == expected)) || fail "$name: $door lines ends with $status: $(cat "$fixtures/$name.err")"
    cmp -s "$fixtures/$name.command" "$fixtures/$name.door" ||
      fail "$name: $door lines differs from the command: $(diff "$fixtures/$name.command" "$fixtures/$name.door" | head -5)"
    if [[ -e $fixtures/$name.keys ]]; then
      status=0
      $door keys <"$fixtures/$name.keys" >"$fixtures/$name.door" 2>"$fixtures/$name.err" || status=$?
      ((status == expected)) || fail "$name: $door keys ends with $status: $(cat "$fixtures/$name.err")"
      cmp -s "$fixtures/$name.command" "$fixtures/$name.door" ||
        fail "$name: $door keys differs from the command: $(diff "$fixtures/$name.command" "$fixtures/$name.door" | head -5)"
    fi
  done
}
check_lines bedroom 0
check_lines overflow 3
grep -q '"message": "Overflow at address' "$fixtures/overflow.command" || fail "overflow: no Overflow"
check_lines break 3

# The house, and one with a failing room, in every format: from the file's path, the messages
# name it as the command does.
cp "$source_dir/docs/house.csv" "$fixtures/house.csv"
{ cat "$source_dir/docs/house.csv"; printf 'Cellar,x,,,,,,,,,,,,,,,,,,,\nLoft,1E37,,,,,,,,,,,,,,,,,,,\n'; } \
  >"$fixtures/mixed.csv"
cd "$fixtures"
for file in house.csv mixed.csv; do
  for format in csv json worksheet; do
    status=0
    "$prefix/bin/brisalven" --rooms="$file" --output=$format >"$file.$format.command" 2>/dev/null || status=$?
    for door in "${doors[@]}"; do
      door_status=0
      $door rooms "$file" $format >"$file.$format.door" 2>"$file.err" || door_status=$?
      ((door_status == status)) || fail "$file $format: $door ends with $door_status, the command with $status: $(cat "$file.err")"
      cmp -s "$file.$format.command" "$file.$format.door" ||
        fail "$file $format: $door differs from the command: $(diff "$file.$format.command" "$file.$format.door" | head -5)"
    done
  done
done
grep -q '"status":"error"' mixed.csv.json.command || fail "mixed.csv has no failing room"

finish
