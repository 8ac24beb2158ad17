#!/usr/bin/env bash
# Runs one varnok-sim scenario in a fresh executable folder and diffs its transcript.
#   run-scenario.sh BINDIR NAME.sim
# In the script, "#! CMD" lines prepare the folder before the run (varnok-db, sqlcipher,
# any shell command), "#? CMD" lines check it afterwards, and "#status N" sets the exit
# status varnok-sim must give (0 unless said). NAME.expected holds the transcript.
set -u
bindir=$1
script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
expected=${script%.sim}.expected

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PATH="$bindir:$PATH" VARNOK_SIM_EXEDIR="$dir"
unset VARNOK_DB_PASSWORD VARNOK_CIPHER_KEY

cd "$dir" || exit 1
status=0
while IFS= read -r line; do
  case "$line" in
    '#! '*) bash -c "${line#\#! }" >/dev/null || { echo "setup failed: ${line#\#! }"; exit 1; } ;;
    '#status '*) status=${line#\#status } ;;
  esac
done <"$script"

varnok-sim "$script" >actual.txt 2>stderr.txt
rc=$?
fail=0
if [ "$rc" != "$status" ]; then
  echo "varnok-sim exited $rc, expected $status"; cat stderr.txt; fail=1
fi
if ! diff -u "$expected" actual.txt; then fail=1; fi
while IFS= read -r line; do
  case "$line" in
    '#? '*) bash -c "${line#\#? }" || { echo "check failed: ${line#\#? }"; fail=1; } ;;
  esac
done <"$script"
exit $fail
