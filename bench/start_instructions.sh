#!/usr/bin/env bash
# Instructions executed from launch to ready, for varnok and for the bare Qt program of
# bench/start.sh, counted by callgrind on a private X desktop. Unlike the wall clock, the
# count hardly moves with the machine's load, so a change to the start can be judged on a
# busy machine. Counting stops where the ready file is written. The figure is the main
# thread's: the database key's thread overlaps the rest of the start and is printed apart.
#   bench/start_instructions.sh [RUNS]   (default 1; VARNOK_BIN_DIR as in bench/start.sh)
#   VARNOK_CALLGRIND_KEEP=DIR keeps the profiles there (callgrind_annotate reads them).
source "$(dirname "$0")/start_lib.sh"
runs=${1:-1}
command -v valgrind >/dev/null || e2e_fail "valgrind is not installed (Debian package valgrind)"
start_bench_setup

# count PROGRAM: "MAIN HELPER", the main thread's instructions to ready, and those of the
# thread that derives the database key beside it (joined before ready; 0 without one).
count() {
  local program=$1 out="$dir/cg.$1" pid
  rm -rf "$out" "$dir/ready"
  mkdir "$out"
  VARNOK_READY_FILE="$dir/ready" valgrind --tool=callgrind --separate-threads=yes \
    --dump-before='varnok::platform::ready::Write*' \
    --callgrind-out-file="$out/callgrind.out" "$dir/$program" >/dev/null 2>"$log" &
  pid=$!
  E2E_PIDS+=("$pid")
  e2e_wait_for 120 "$program ready under callgrind" test -e "$dir/ready" ||
    e2e_fail "$program not ready under callgrind; log: $(tail -20 "$log")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  # The dump at the ready file holds the main thread's instructions up to it (part 1, thread
  # 01). Qt's own threads go on after ready; the key's thread ended before it, and its whole
  # count is in the dump made at the exit.
  local main helper=0 file
  main=$(total "$out/callgrind.out.1-01")
  for file in "$out"/callgrind.out-*; do
    if grep -q 'DeriveAhead' "$file"; then helper=$((helper + $(total "$file"))); fi
  done
  if [ -n "${VARNOK_CALLGRIND_KEEP:-}" ]; then
    mkdir -p "$VARNOK_CALLGRIND_KEEP"
    cp "$out/callgrind.out.1-01" "$VARNOK_CALLGRIND_KEEP/$program.main"
  fi
  echo "$main $helper"
}
total() { awk '/^(summary|totals):/ {print $2; exit}' "$1"; }

mega() { awk -v n="$1" 'BEGIN {printf "%.1f M", n / 1e6}'; }
for ((i = 0; i < runs; i++)); do
  read -r varnok helper < <(count varnok)
  read -r bare _ < <(count bare)
  echo "run $((i + 1)): varnok $(mega "$varnok") instructions to ready on the main thread" \
    "(+ $(mega "$helper") on the key's thread), bare Qt window $(mega "$bare");" \
    "ratio $(awk -v a="$varnok" -v b="$bare" 'BEGIN {printf "%.2f", a / b}')"
done
