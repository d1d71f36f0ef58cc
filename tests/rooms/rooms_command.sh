#!/usr/bin/env bash
# brisalven --rooms on the command line: its option's errors, standard input, the exit
# statuses, a write error, nothing on standard error when all is well, and the README's table.
# Usage: rooms_command.sh BRISALVEN SOURCE_DIR
set -uo pipefail
brisalven=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME STATUS STDERR-PATTERN COMMAND...: the status, and standard error matching the
# pattern (grep -E; empty: nothing on standard error).
expect() {
  local name=$1 status=$2 pattern=$3
  shift 3
  local got=0
  "$@" >"$work/out" 2>"$work/err" || got=$?
  if [[ $got != "$status" ]]; then
    echo "FAIL $name: status $got, expected $status"; cat "$work/err"; failures=$((failures + 1))
  elif { [[ -z $pattern ]] && [[ -s $work/err ]]; } ||
    { [[ -n $pattern ]] && ! grep -Eq -- "$pattern" "$work/err"; }; then
    echo "FAIL $name: standard error"; cat "$work/err"; failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

house=$source_dir/docs/house.csv
printf 'floorArea\n10\nten\n20\n' >"$work/bad.csv"

expect "--rooms without a file" 2 "option '--rooms' needs a file" "$brisalven" --rooms
expect "--rooms= without a file" 2 "option '--rooms' needs a file" "$brisalven" --rooms=
expect "--rooms with a transcript" 2 "not a transcript" "$brisalven" --rooms="$house" --output=transcript
expect "--rooms with a wrong format" 2 "unknown output format 'xml'" "$brisalven" --rooms="$house" --output=xml
expect "--columns with --carry" 2 "--columns and --carry go one without the other" "$brisalven" --rooms="$house" --columns=summary --carry=notes
expect "--columns with the report" 2 "--columns chooses the columns" "$brisalven" --rooms="$house" --columns=summary --output=html
expect "--encoding without a name" 2 "option '--encoding' needs a name" "$brisalven" --rooms="$house" --encoding=
expect "--encoding unknown" 2 "unknown encoding 'NOPE'" "$brisalven" --rooms="$house" --encoding NOPE
expect "--encoding without --rooms" 2 "encoding of the file of --rooms" "$brisalven" --encoding=CP1252
expect "--encoding of a file" 0 "" "$brisalven" --rooms="$house" --encoding=CP1252
expect "a file that is not there" 2 "cannot open $work/none.csv" "$brisalven" --rooms="$work/none.csv"
expect "a folder, not a file" 2 "cannot read $work: Is a directory" "$brisalven" --rooms="$work"
expect "every room computed" 0 "" "$brisalven" --rooms="$house"
expect "a room that failed" 1 "bad.csv:3:1: floorArea: \"ten\" is not one number" "$brisalven" --rooms="$work/bad.csv"
expect "standard input" 0 "" bash -c "\"\$0\" --rooms=- --output=json <\"\$1\"" "$brisalven" "$house"
if [[ $(wc -l <"$work/out") != 6 ]] || ! grep -q '"status":"total"' "$work/out"; then
  echo "FAIL standard input: not five JSON lines and the house"; failures=$((failures + 1))
fi
expect "a full disk" 4 "brisalven: write error: No space left on device" \
  bash -c "\"\$0\" --rooms=\"\$1\" >/dev/full" "$brisalven" "$house"

# Streaming: a room's record comes out while the input is still open.
coproc rooms { "$brisalven" --rooms=- 2>&1; }
# Copied at once: bash unsets the coproc's variables as soon as it has reaped it.
rooms_pid=$rooms_PID rooms_out=${rooms[0]} rooms_in=${rooms[1]}
printf 'room,floorArea\nHall,10\n' >&"$rooms_in"
header="" record=""
IFS= read -r -t 20 header <&"$rooms_out" && IFS= read -r -t 20 record <&"$rooms_out"
exec {rooms_in}>&-
wait "$rooms_pid" 2>/dev/null
if [[ $record != Hall,30,* ]]; then
  echo "FAIL streaming: no record before the input ended: '$record'"; failures=$((failures + 1))
else
  echo "ok streaming"
fi

# The README's command, to the letter.
table=$("$brisalven" --rooms="$house" | cut -d, -f1-5 | column -s, -t)
if [[ $(head -1 <<<"$table") != "room         totalBtuPerHour  tonnage    kilowatts  status" ]] ||
  [[ $(tail -1 <<<"$table") != *"41783.5          3.481958   12.25323   total" ]]; then
  echo "FAIL the README's table:"; echo "$table"; failures=$((failures + 1))
else
  echo "ok the README's table"
fi
exit $((failures > 0))
