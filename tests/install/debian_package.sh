#!/usr/bin/env bash
# The Debian packages that CPack makes of the build (the program, the library, its development
# files and the Python module): the files each holds, the library's symbols, the Python module
# at work over the library, and that lintian reports neither an error nor a warning on any.
# Usage: debian_package.sh CMAKE BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/install_into_temporary_prefix.sh"
source "$here/../library/sanitizer_preload.sh"

cpack_command=$(dirname "$cmake_command")/cpack
if ! "$cpack_command" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$prefix/package" \
    >"$prefix/cpack.log" 2>&1; then
  fail "cpack: $(cat "$prefix/cpack.log")"
  finish
fi
# has PACKAGE PATH...: the package holds each path.
has() {
  local package=$1 path files
  shift
  files=$(dpkg-deb -c "$prefix"/package/"$package"_*.deb | awk '{ print $6 }')
  for path in "$@"; do
    grep -qxF "$path" <<<"$files" || fail "$package lacks $path"
  done
}
libdir=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
has brisalven ./usr/bin/brisalven ./usr/share/man/man1/brisalven.1.gz \
  ./usr/share/doc/brisalven/copyright ./usr/share/doc/brisalven/changelog.gz \
  ./usr/share/doc/brisalven/house.csv ./usr/share/doc/brisalven/rooms.schema.json \
  ./usr/share/doc/brisalven/worksheet.schema.json
has libbrisalven1 "$libdir/libbrisalven.so.1" "$libdir/libbrisalven.so.1.0.0" \
  ./usr/share/doc/libbrisalven1/copyright ./usr/share/doc/libbrisalven1/changelog.gz
has libbrisalven-dev ./usr/include/brisalven.h "$libdir/libbrisalven.so" \
  "$libdir/pkgconfig/brisalven.pc" ./usr/share/doc/libbrisalven-dev/copyright
has python3-brisalven ./usr/lib/python3/dist-packages/brisalven/__init__.py \
  ./usr/share/doc/python3-brisalven/copyright

# The library's symbols file names every symbol the library exports (its version node as
# name@name), and nothing else.
library=$(ls "$prefix"/package/libbrisalven1_*.deb)
dpkg-deb -e "$library" "$prefix/control"
dpkg-deb -x "$library" "$prefix/contents"
exported=$(nm -D --defined-only "$prefix/contents/$libdir/libbrisalven.so.1.0.0" |
  awk '{ s = $3; sub(/@@/, "@", s); if (s !~ /@/) s = s "@" s; print s }' | sort)
listed=$(awk '/^ / { print $1 }' "$prefix/control/symbols" | sort)
[[ "$exported" == "$listed" ]] || fail "the symbols file lists
$listed
the library exports
$exported"
[[ ! -e "$prefix/control/postinst" ]] ||
  fail "libbrisalven1 has a postinst (the ldconfig trigger does its work)"

# The Python module as installed, over the library as installed.
dpkg-deb -x "$(ls "$prefix"/package/python3-brisalven_*.deb)" "$prefix/contents"
total=$(sanitizer_preload "$prefix/contents/$libdir/libbrisalven.so.1"
  export LD_LIBRARY_PATH=$prefix/contents/$libdir PYTHONPATH=$prefix/contents/usr/lib/python3/dist-packages
  python3 -c 'import brisalven; print(brisalven.estimate({"doorWidth": 3})["totalBtuPerHour"])' 2>&1) ||
  true
[[ "$total" == 900 ]] || fail "python3-brisalven over libbrisalven1 gives $total, not 900"

# Lintian's own notice about running as root goes to standard error; the tags to standard output.
for package in "$prefix"/package/*.deb; do
  if ! tags=$(lintian --fail-on error,warning "$package" 2>"$prefix/lintian.log"); then
    fail "lintian on $(basename "$package"):
$tags
$(cat "$prefix/lintian.log")"
  fi
done

finish
