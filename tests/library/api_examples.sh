#!/usr/bin/env bash
# Every example of docs/api.md, run against the build installed into a temporary prefix from the
# source folder: each must print the ```output block that follows it. Given the JavaScript
# module's folder (of the web build), the JavaScript examples alone, with it as "brisalven".
# Usage: api_examples.sh CMAKE BUILD_DIR SOURCE_DIR [MODULE_DIR]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../install/install_into_temporary_prefix.sh"
source "$here/sanitizer_preload.sh"
source_dir=$3
module_dir=${4:-}

export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name 'brisalven.pc' -print -quit)")
export LD_LIBRARY_PATH
LD_LIBRARY_PATH=$(pkg-config --variable=libdir brisalven)
sanitizer_preload "$LD_LIBRARY_PATH/libbrisalven.so.1"
export PYTHONPATH=$source_dir/python
export PATH=$prefix/bin:$PATH

# The fenced blocks, each into a file of its own: NUMBER.LANGUAGE.
python3 - "$source_dir/docs/api.md" "$prefix/examples" <<'PY'
import os, re, sys
text = open(sys.argv[1]).read()
os.makedirs(sys.argv[2])
for number, (language, body) in enumerate(re.findall(r"^```(\w+)\n(.*?)^```$", text, re.M | re.S)):
    with open(os.path.join(sys.argv[2], f"{number:02}.{language}"), "w") as out:
        out.write(body)
PY

run() {
  local example=$1
  case $example in
    *.c)
      # What the compiler says goes with the example's output only when the build fails.
      # shellcheck disable=SC2046
      if ! env -u LD_PRELOAD cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$example.out" \
          "$example" $(pkg-config --cflags --libs brisalven) 2>"$example.log"; then
        cat "$example.log"
        return 1
      fi
      "$example.out" ;;
    *.python) python3 "$example" ;;
    *.sh) bash -euo pipefail "$example" ;;
    # Where node finds "brisalven": a node_modules beside the script.
    *.js)
      mkdir -p "$prefix/node/node_modules"
      ln -sfn "$module_dir" "$prefix/node/node_modules/brisalven"
      cp "$example" "$prefix/node/example.mjs"
      node "$prefix/node/example.mjs" ;;
    *) echo "an example in an unknown language: $example" ;;
  esac
}

cd "$source_dir"
examples=0
expected=""
for block in "$prefix"/examples/*; do
  if [[ $block == *.output ]]; then
    [[ -n $expected ]] || { fail "an output block with no example before it"; continue; }
    is_js=0
    [[ $expected != *.js ]] || is_js=1
    if ((is_js != ${#module_dir} > 0)); then
      expected=""
      continue
    fi
    got=$(run "$expected" 2>&1) || got+=$'\n'"(exit status $?)"
    [[ "$got" == "$(cat "$block")" ]] || fail "docs/api.md's $(basename "$expected") prints
$got
not
$(cat "$block")"
    examples=$((examples + 1))
    expected=""
  else
    [[ -z $expected ]] || fail "$(basename "$expected") has no output block after it"
    expected=$block
  fi
done
((examples > 0)) || fail "docs/api.md holds no examples with their output"
finish
