#!/usr/bin/env bash
# The package that scripts/package builds for users, with Debian's flags: its program carries
# the hardening (lintian tells none missing, not even as information) and is linked BIND_NOW.
# Usage: hardened_package.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
build=$(mktemp -d "${TMPDIR:-/tmp}/brisalven-package.XXXXXX")
printf -v remove_build 'rm -rf %q' "$build"
trap "$remove_build" EXIT

if ! package=$(BUILD_DIR=$build "$source_dir/scripts/package" 2>"$build/package.log"); then
  echo "FAIL: scripts/package: $(tail -20 "$build/package.log")" >&2
  exit 1
fi
failures=0
tags=$(lintian -I --fail-on error,warning "$package" 2>/dev/null) || {
  echo "FAIL: lintian: $tags" >&2
  failures=$((failures + 1))
}
if grep -q hardening <<<"$tags"; then
  echo "FAIL: hardening missing: $tags" >&2
  failures=$((failures + 1))
fi
dpkg-deb -x "$package" "$build/contents"
if ! readelf -d "$build/contents/usr/bin/brisalven" | grep -q BIND_NOW; then
  echo "FAIL: usr/bin/brisalven is not linked BIND_NOW" >&2
  failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "all checks passed"
