#!/usr/bin/env bash
# The installed program's command line: what each argument list writes on which stream, and
# the exit status. With no arguments the program runs as always (see piped_run.sh).
# Usage: command_line.sh CMAKE BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/install_into_temporary_prefix.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
usage_first_line="Usage: brisalven [OPTION]"
hint="Try 'brisalven --help' for more information."

# arguments | status | first line of standard output | standard error
cases=(
  "--help|0|$usage_first_line|"
  "-h|0|$usage_first_line|"
  "--version|0|brisalven $version|"
  "--help --version|0|$usage_first_line|"
  "--bogus|2||brisalven: unrecognized option '--bogus'
$hint"
  "--bogus extra|2||brisalven: unrecognized option '--bogus'
$hint"
  "-x|2||brisalven: unrecognized option '-x'
$hint"
  "--help --bogus|2||brisalven: unrecognized option '--bogus'
$hint"
  "extra|2||brisalven: unexpected argument 'extra'
$hint"
  "-- --help|2||brisalven: unexpected argument '--help'
$hint"
  "--output=xml|2||brisalven: unknown output format 'xml'; use transcript, worksheet, json, csv or html
$hint"
  "--output=|2||brisalven: option '--output' needs a format: transcript, worksheet, json, csv or html
$hint"
  "--output|2||brisalven: option '--output' needs a format: transcript, worksheet, json, csv or html
$hint"
  "--output JSON|2||brisalven: unknown output format 'JSON'; use transcript, worksheet, json, csv or html
$hint"
  "--link-base=javascript:alert(1)|2||brisalven: option '--link-base' needs the page's http or https address
$hint"
  "--link-base|2||brisalven: option '--link-base' needs the page's http or https address
$hint"
  "--output=json --help|0|$usage_first_line|"
)

for row in "${cases[@]}"; do
  IFS='|' read -r -d '' arguments expected_status expected_first expected_stderr < <(printf '%s\0' "$row")
  read -ra words <<<"$arguments"
  status=0
  # An empty input: a program that ran the questionnaire instead would end with *Break*.
  "$prefix/bin/brisalven" "${words[@]}" </dev/null >"$prefix/stdout" 2>"$prefix/stderr" || status=$?
  first=$(head -n 1 "$prefix/stdout")
  stderr=$(cat "$prefix/stderr")
  ((status == expected_status)) || fail "brisalven $arguments: exit status $status, expected $expected_status"
  [[ "$first" == "$expected_first" ]] ||
    fail "brisalven $arguments: standard output begins with '$first', expected '$expected_first'"
  [[ "$stderr" == "$expected_stderr" ]] ||
    fail "brisalven $arguments: standard error
$stderr
expected
$expected_stderr"
done

# An argument is shown as text, never sent to the terminal as the controls it may hold.
for argument in $'--\e]2;PWNED\a' $'\e[2J' $'--output=\e[41m'; do
  "$prefix/bin/brisalven" "$argument" </dev/null >/dev/null 2>"$prefix/stderr" || true
  ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$prefix/stderr" ||
    fail "brisalven $(printf %q "$argument"): a control code on standard error: $(cat -v "$prefix/stderr")"
  grep -qF '\x1B' "$prefix/stderr" || fail "brisalven $(printf %q "$argument"): ESC not shown as \\x1B"
done

# The usage names both options and the exit statuses the manual page gives.
usage=$("$prefix/bin/brisalven" --help)
for word in "--help" "--version" "--output=FORMAT" "transcript" "worksheet" "json" "csv" "brisalven(1)" "0 after" " 2 " " 3 " " 4 " "128"; do
  [[ "$usage" == *"$word"* ]] || fail "the usage does not mention '$word'"
done

finish
