#!/usr/bin/env bash
# The installed program, run as a user pipes answers into it: its result lines and exit status.
# Usage: piped_run.sh CMAKE BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/install_into_temporary_prefix.sh"

empty_lines() { printf '\n%.0s' $(seq "$1"); }

# check NAME STATUS EXPECTED_LAST_LINES < answers
check() {
  local name=$1 expected_status=$2 expected=$3 output status=0 count last
  output=$("$prefix/bin/brisalven" 2>"$prefix/stderr") || status=$?
  count=$(printf '%s\n' "$expected" | wc -l)
  last=$(printf '%s\n' "$output" | tail -n "$count")
  ((status == expected_status)) ||
    fail "$name: exit status $status, expected $expected_status; standard error:
$(cat "$prefix/stderr")"
  [[ "$last" == "$expected" ]] || fail "$name: the transcript ends with
$last
expected
$expected"
}

check "all answers zero" 0 "TOTAL B.T.U. PER HOUR ARE  0


TONNAGE SIZE = 0" < <(empty_lines 22)

check "door 3, N.E. window 10 without shades" 0 "TOTAL B.T.U. PER HOUR ARE  1500


TONNAGE SIZE = .125" < <(printf '3\n10\n1\n'; empty_lines 20)

check "door width overflows" 3 "Overflow at address 0011:0001" < <(printf '1E37\n')

check "input ends before the last answer" 3 "*Break*" < <(printf '3\n')

# The chosen output in place of the transcript, and the transcript itself unchanged by the
# option that names it.
answers=$prefix/answers
{ printf '3\n10\n1\n'; empty_lines 20; } >"$answers"
plain=$("$prefix/bin/brisalven" <"$answers")
named=$("$prefix/bin/brisalven" --output=transcript <"$answers")
[[ "$named" == "$plain" ]] || fail "--output=transcript differs from the plain transcript"
total=$("$prefix/bin/brisalven" --output=json <"$answers" |
  python3 -c 'import json, sys; d = json.load(sys.stdin); print(d["totalBtuPerHour"], d["tonnage"], d["end"]["kind"])')
[[ "$total" == "1500 0.125 done" ]] || fail "--output=json: total, tonnage and end are '$total'"
rows=$("$prefix/bin/brisalven" --output=csv <"$answers" | tr -d '\r' | cut -d, -f1,2)
[[ "$rows" == "doorWidth,doorGain"$'\n'"3,900" ]] || fail "--output=csv begins with '$rows'"
sheet=$("$prefix/bin/brisalven" --output=worksheet <"$answers" | grep '^Total')
[[ "$sheet" == "Total B.T.U. per hour: structure+people+electrical"*" 1500" ]] ||
  fail "--output=worksheet: the total line is '$sheet'"

finish
