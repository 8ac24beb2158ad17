#!/usr/bin/env bash
# Compares pictures the scenario painted (in the current folder) byte for byte with those in
# this folder; with VARNOK_GOLDEN_UPDATE=1 it copies them here instead.   check.sh FILE...
set -u
golden=$(cd "$(dirname "$0")" && pwd)
fail=0
for file in "$@"; do
  if [ "${VARNOK_GOLDEN_UPDATE:-}" = 1 ]; then
    cp "$file" "$golden/$file"
  elif ! cmp -s "$file" "$golden/$file"; then
    echo "$file differs from $golden/$file"; fail=1
  fi
done
exit $fail
