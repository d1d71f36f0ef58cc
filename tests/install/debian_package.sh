#!/usr/bin/env bash
# The Debian package that CPack makes of the build: the files it holds, and that lintian
# reports neither an error nor a warning on it.
# Usage: debian_package.sh CMAKE BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/install_into_temporary_prefix.sh"

cpack_command=$(dirname "$cmake_command")/cpack
if ! "$cpack_command" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$prefix/package" \
    >"$prefix/cpack.log" 2>&1; then
  fail "cpack: $(cat "$prefix/cpack.log")"
  finish
fi
package=$(ls "$prefix"/package/brisalven_*.deb)

files=$(dpkg-deb -c "$package" | awk '{ print $6 }')
for path in ./usr/bin/brisalven ./usr/share/man/man1/brisalven.1.gz \
    ./usr/share/doc/brisalven/copyright ./usr/share/doc/brisalven/changelog.gz \
    ./usr/share/doc/brisalven/house.csv ./usr/share/doc/brisalven/rooms.schema.json \
    ./usr/share/doc/brisalven/worksheet.schema.json; do
  grep -qxF "$path" <<<"$files" || fail "the package lacks $path"
done

# Lintian's own notice about running as root goes to standard error; the tags to standard output.
if ! tags=$(lintian --fail-on error,warning "$package" 2>"$prefix/lintian.log"); then
  fail "lintian:
$tags
$(cat "$prefix/lintian.log")"
fi

finish
