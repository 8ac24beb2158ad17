#!/usr/bin/env bash
# The logic builds without a display, a toolkit, udev or a database library: no header of
# Qt, X11/xcb, udev or SQLite may be included under the logic's folders. Prints every
# offending line and fails when there is one.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
folders=()
for f in app forms lock hotkeys shell skin state; do
  [ -d "$repo/src/$f" ] && folders+=("$repo/src/$f")
done
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]*(/|>|")|qt[a-z]*/|xcb/|X11/|libudev\.h|sqlite3\.h|sqlcipher/)'
if grep -rnE --include='*.h' --include='*.cpp' "$pattern" "${folders[@]}"; then
  echo "logic-headers: the lines above include a toolkit, X11, udev or SQLite header" >&2
  exit 1
fi
echo "logic-headers: ${#folders[@]} folders clean"
