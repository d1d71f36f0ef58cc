#!/usr/bin/env bash
# The JavaScript module's folder of the web build as npm packs it: the module, its declarations
# and the engine with its wasm, and package.json's exports and types pointing at them.
# Usage: javascript_package.sh MODULE_DIR
set -euo pipefail
module_dir=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# npm's cache and logs in a folder of the test's own, removed at the end.
work=$(mktemp -d "${TMPDIR:-/tmp}/brisalven-npm.XXXXXX")
printf -v remove_work 'rm -rf %q' "$work"
trap "$remove_work" EXIT
cd "$module_dir"
listed=$(npm pack --dry-run --json --cache "$work/cache" 2>"$work/npm.log" |
  python3 -c 'import json, sys; print("\n".join(sorted(f["path"] for f in json.load(sys.stdin)[0]["files"])))') ||
  fail "npm pack --dry-run: $(cat "$work/npm.log")"
for path in index.js index.d.ts brisalven_engine.mjs brisalven_engine.wasm package.json; do
  grep -qxF "$path" <<<"$listed" || fail "the package lacks $path; it holds
$listed"
done
python3 - <<'PY' || fail "package.json does not export index.js with its types"
import json
package = json.load(open("package.json"))
assert package["exports"]["."] == {"types": "./index.d.ts", "default": "./index.js"}
assert package["types"] == "./index.d.ts" and package["type"] == "module"
PY
((failures == 0)) || exit 1
echo "all checks passed"
