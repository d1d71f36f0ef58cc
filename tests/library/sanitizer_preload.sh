# Sourced by the library's checks: where the library was built under the sanitizers, their
# run-time must come first in a program that was not (python3, a plain C program), so it is
# preloaded, with the C++ library whose throw it intercepts; and the leaks of the interpreter
# itself are not the library's.
# Usage: sanitizer_preload LIBRARY
sanitizer_preload() {
  local runtime cxx
  runtime=$(ldd "$1" | awk '/libasan/ { print $3 }')
  [[ -n $runtime ]] || return 0
  cxx=$(ldd "$1" | awk '/libstdc\+\+/ { print $3 }')
  export LD_PRELOAD=$runtime:$cxx${LD_PRELOAD:+:$LD_PRELOAD}
  export ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
}
