#!/usr/bin/env bash
# The one-way check on a small tree with a fault of each kind: an include up a layer, the
# watchdog reaching outside its folder, a folder with no layer. Only those lines are named.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if out=$(bash "$here/one-way.sh" "$here/upward/src" 2>&1); then
  echo "one-way passed a tree with upward includes" >&2
  exit 1
fi
expected='extra/Loose.h: folder extra has no layer; place it in tests/layering/one-way.sh
lock/Filter.h:1: lock (layer 2) includes forms/frmLock.h (layer 3)
watchdog/main.cpp:3: the watchdog includes platform/Desktop.h
one-way: the lines above include a higher layer'
if [[ $out != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$out") >&2 || true
  exit 1
fi
echo "one-way-catches: each fault named, nothing else"
