#!/usr/bin/env bash
# The installed program when its standard output cannot be written: one line on standard
# error naming the cause and exit status 4; a closed pipe still ends it with SIGPIPE (141).
# Usage: output_errors.sh CMAKE BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/install_into_temporary_prefix.sh"

printf '\n%.0s' $(seq 22) >"$prefix/answers"  # a whole run, every answer 0

# Runs the program with the answers on standard input and standard output sent to $1:
# full (/dev/full), closed, or pipe (a pipe whose reader has gone); sets `status` and `stderr`.
run_to() {
  local destination=$1
  shift
  status=0
  case $destination in
    full) "$prefix/bin/brisalven" "$@" <"$prefix/answers" >/dev/full 2>"$prefix/stderr" || status=$? ;;
    closed) "$prefix/bin/brisalven" "$@" <"$prefix/answers" >&- 2>"$prefix/stderr" || status=$? ;;
    pipe)
      # The reader closes its end before the program starts, so that the first write fails.
      python3 -c '
import os, signal, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
code = subprocess.call(sys.argv[1:], stdin=open(os.environ["ANSWERS"]), stdout=write_end,
                       restore_signals=True)
sys.exit(128 - code if code < 0 else code)' "$prefix/bin/brisalven" "$@" \
        2>"$prefix/stderr" || status=$?
      ;;
  esac
  stderr=$(cat "$prefix/stderr")
}
export ANSWERS=$prefix/answers

# destination | arguments | status | standard error
cases=(
  "full||4|brisalven: write error: No space left on device"
  "closed||4|brisalven: write error: Bad file descriptor"
  "pipe||141|"
  "full|--help|4|brisalven: write error: No space left on device"
  "closed|--version|4|brisalven: write error: Bad file descriptor"
  "full|--output=worksheet|4|brisalven: write error: No space left on device"
  "full|--output=json|4|brisalven: write error: No space left on device"
  "closed|--output=csv|4|brisalven: write error: Bad file descriptor"
  "pipe|--output=json|141|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r destination arguments expected_status expected_stderr <<<"$row"
  read -ra words <<<"$arguments"
  run_to "$destination" "${words[@]}"
  name="brisalven${arguments:+ $arguments} to a $destination output"
  ((status == expected_status)) || fail "$name: exit status $status, expected $expected_status"
  [[ "$stderr" == "$expected_stderr" ]] || fail "$name: standard error '$stderr', expected '$expected_stderr'"
done

finish
