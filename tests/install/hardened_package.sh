#!/usr/bin/env bash
# The packages that scripts/package builds for users, with Debian's flags: the program and the
# library carry the hardening (lintian tells none missing, not even as information) and are
# linked BIND_NOW.
# Usage: hardened_package.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
build=$(mktemp -d "${TMPDIR:-/tmp}/brisalven-package.XXXXXX")
printf -v remove_build 'rm -rf %q' "$build"
trap "$remove_build" EXIT

if ! packages=$(BUILD_DIR=$build "$source_dir/scripts/package" 2>"$build/package.log"); then
  echo "FAIL: scripts/package: $(tail -20 "$build/package.log")" >&2
  exit 1
fi
failures=0
for package in $packages; do
  tags=$(lintian -I --fail-on error,warning "$package" 2>/dev/null) || {
    echo "FAIL: lintian: $tags" >&2
    failures=$((failures + 1))
  }
  if grep -q hardening <<<"$tags"; then
    echo "FAIL: hardening missing: $tags" >&2
    failures=$((failures + 1))
  fi
  dpkg-deb -x "$package" "$build/contents"
done
for file in usr/bin/brisalven usr/lib/*/libbrisalven.so.1; do
  if ! readelf -d "$build/contents/"$file | grep -q BIND_NOW; then
    echo "FAIL: $file is not linked BIND_NOW" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || exit 1
echo "all checks passed"
