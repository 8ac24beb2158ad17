#!/usr/bin/env bash
# The lock before sleep on a private X desktop with a mock login manager (not a test: it
# prints figures).   bench/sleep.sh [RUNS]   (default 20; VARNOK_BIN_DIR: default build/bin)
# Each round the mock sends PrepareForSleep(true), stamping the wall-clock time of the send;
# the program's trace gives the moment the screen is covered and grabbed (`lock covered`)
# and the moment the sleep inhibitor is released (`sleep go-on`). Then the resume, a new
# inhibitor, and the unlock with the password before the next round.
# Goal: both medians under 50 ms; no round released before covered.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/../tests/e2e/session_lib.sh"
source "$(dirname "$0")/stats.sh"
runs=${1:-20}
session_desktop
session_start_app
e2e_wait_for 10 "the inhibitor" session_holds 1 || e2e_fail "no inhibitor; log: $(log)"

covered_us=() go_on_us=() early=0
for ((round = 1; round <= runs; round++)); do
  sent=$(logind sleep true)
  e2e_wait_for 10 "covered in round $round" eval '[ "$(trace_count "lock covered")" = "$round" ]' ||
    e2e_fail "not covered; log: $(log)"
  e2e_wait_for 10 "the release in round $round" eval '[ "$(trace_count "sleep go-on")" = "$round" ]' ||
    e2e_fail "not released; log: $(log)"
  covered=$(trace_ns "lock covered") go_on=$(trace_ns "sleep go-on")
  covered_us+=("$(((covered - sent) / 1000))")
  go_on_us+=("$(((go_on - sent) / 1000))")
  ((go_on >= covered)) || early=$((early + 1))
  logind sleep false >/dev/null
  e2e_wait_for 10 "the next inhibitor" eval '[ "$(trace_count "sleep inhibit")" = "$((round + 1))" ]' ||
    e2e_fail "not held again; log: $(log)"
  session_unlock
done

covered_median=$(bench_median 1000 "${covered_us[@]}")
go_on_median=$(bench_median 1000 "${go_on_us[@]}")
echo "PrepareForSleep(true) to covered and grabbed: $(bench_stats "${covered_us[@]}")  (goal < 50 ms: $(bench_below "$covered_median" 50))"
echo "PrepareForSleep(true) to inhibitor released:  $(bench_stats "${go_on_us[@]}")  (goal < 50 ms: $(bench_below "$go_on_median" 50))"
echo "released before covered: $early of $runs rounds (must be 0)"
