# Sourced by the install checks: `cmake --install` of the build ($2) into a fresh temporary
# prefix, with cmake given as $1. Sets `prefix` and removes it when the check ends.
set -euo pipefail
cmake_command=$1
build_dir=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/brisalven-install.XXXXXX")
printf -v remove_prefix 'rm -rf %q' "$prefix"
trap "$remove_prefix" EXIT
# DESTDIR would send the files somewhere outside the prefix.
env -u DESTDIR "$cmake_command" --install "$build_dir" --prefix "$prefix" >/dev/null

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
