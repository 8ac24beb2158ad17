#!/usr/bin/env bash
# Start-up time and memory of the real program on a private X desktop (not a test: it
# prints figures). Each start is timed from launch to ready, where the program writes its
# ready file as the start ends, with the wall-clock nanoseconds at main() and at ready
# inside, so polling adds no error. Every start does the whole work of a delivered
# database: the tray icon in the panel's notification area and both hot keys registered.
# A bare Qt Widgets program that shows one window and writes the same ready file
# (bench/start_probe/bare_window.cpp) is started in the same rounds, the two taking turns to
# go first, so the machine's load weighs on both alike; the ratio of the medians is the
# figure to compare. Then resident memory after 2 s idle.
#   bench/start.sh [RUNS]      (default 20; VARNOK_BIN_DIR: default build/bin; the bare
#                               program from build/bench, built when missing)
# Goals: launch to ready at most 1.5 times the bare program's, resident memory under 40 MB.
# On a machine busy with other work (builds), `chrt -f 10 bench/start.sh` runs the desktop
# and both programs ahead of it: the figures come near a quiet machine's, where a heavy load
# shares both cores and hides what the program's second thread saves.
source "$(dirname "$0")/start_lib.sh"
source "$(dirname "$0")/stats.sh"
runs=${1:-20}
start_bench_setup

now_ns() { local t=${EPOCHREALTIME/./}; echo "${t}000"; }
field() { awk -v k="$1" '$1 == k {print $2}' "$dir/ready"; }

# start_once PROGRAM: one start to ready; its times join PROGRAM's lists, its id is pid.
declare -A launch_us main_us
start_once() {
  local program=$1 t0 ready main
  rm -f "$dir/ready"
  t0=$(now_ns)
  VARNOK_READY_FILE="$dir/ready" VARNOK_TRACE=1 "$dir/$program" >/dev/null 2>"$log" &
  pid=$!
  E2E_PIDS+=("$pid")
  e2e_wait_for 20 "$program start $i" grep -q '^ready_ns' "$dir/ready" ||
    e2e_fail "$program start $i not ready; log: $(cat "$log")"
  ready=$(field ready_ns) main=$(field main_ns)
  launch_us[$program]+=" $(((ready - t0) / 1000))"
  main_us[$program]+=" $(((ready - main) / 1000))"
}
stop() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

for ((i = 0; i < runs; i++)); do
  # The last round's program stays for the memory figure, so the bare one goes first there.
  bare_first=$((i % 2 || i == runs - 1))
  if ((bare_first)); then
    start_once bare
    stop
  fi
  start_once varnok
  # A hot key that could not be registered, like a missing device, shows a box during the
  # start (it would not be ready without OK); the icon docks once the start is over.
  ! grep -q '^msgbox' "$log" || e2e_fail "start $i showed a box: $(cat "$log")"
  e2e_wait_for 10 "the tray icon of start $i" e2e_tray_docked "$pid" || e2e_fail "start $i: no tray icon"
  varnok_pid=$pid
  ((i == runs - 1)) || stop
  if ((!bare_first)); then
    start_once bare
    stop
  fi
done

# shellcheck disable=SC2086 # the lists are words
{
  echo "start, launch to ready ($runs runs): $(bench_stats ${launch_us[varnok]})"
  echo "start, main() to ready ($runs runs): $(bench_stats ${main_us[varnok]})"
  echo "bare Qt window, launch to ready ($runs runs): $(bench_stats ${launch_us[bare]})"
  echo "bare Qt window, main() to ready ($runs runs): $(bench_stats ${main_us[bare]})"
}
# ratio "LIST" "LIST": the first list's median over the second's.
ratio() {
  # shellcheck disable=SC2086 # the lists are words
  awk -v a="$(bench_median 1 $1)" -v b="$(bench_median 1 $2)" 'BEGIN {printf "%.2f", a / b}'
}
launch_ratio=$(ratio "${launch_us[varnok]}" "${launch_us[bare]}")
main_ratio=$(ratio "${main_us[varnok]}" "${main_us[bare]}")
echo "ratio to the bare Qt window (medians): launch to ready $launch_ratio, main() to ready $main_ratio"

# Idle for the measurement; nothing to wait for.
sleep 2
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$varnok_pid/status")
pss=$(awk '/^Pss:/ {print $2}' "/proc/$varnok_pid/smaps_rollup")
echo "memory after 2 s idle: VmRSS $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB  Pss $((pss / 1024)).$(((pss % 1024) * 10 / 1024)) MB"
echo "goals: launch to ready <= 1.5 x the bare Qt window: $(awk -v r="$launch_ratio" \
  'BEGIN {print (r <= 1.5 ? "met" : "MISSED")}');" \
  "VmRSS < 40 MB: $([ "$rss" -lt 40960 ] && echo met || echo MISSED)"
