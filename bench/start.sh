#!/usr/bin/env bash
# Start-up time and memory of the real program on a private X desktop (not a test: it
# prints figures). Each start is timed from launch to ready, where the program writes its
# ready file as the start ends, with the wall-clock nanoseconds at main() and at ready
# inside, so polling adds no error. Every start does the whole work of a delivered
# database: the tray icon in the panel's notification area and both hot keys registered.
# Then resident memory after 2 s idle.
#   bench/start.sh [RUNS]      (default 20; VARNOK_BIN_DIR: default build/bin)
# Goals: median start under 150 ms, resident memory under 40 MB.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
runs=${1:-20}
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir bench)
db="$dir/UsbConfig.mdb"
e2e_db init "$db" >/dev/null
# A registered device: no message box holds the start up.
e2e_db add-usb "$db" 'USB\VID_1234&PID_5678\0001' >/dev/null
e2e_db show "$db" | grep -qx 'IsShowTray "1"' || e2e_fail "the delivered database shows no tray icon"
log="$dir/varnok.log"

now_ns() { local t=${EPOCHREALTIME/./}; echo "${t}000"; }
field() { awk -v k="$1" '$1 == k {print $2}' "$dir/ready"; }

launch_ms=() main_ms=()
for ((i = 0; i < runs; i++)); do
  rm -f "$dir/ready"
  t0=$(now_ns)
  VARNOK_READY_FILE="$dir/ready" VARNOK_TRACE=1 "$dir/varnok" >/dev/null 2>"$log" &
  pid=$!
  E2E_PIDS+=("$pid")
  e2e_wait_for 20 "start $i" grep -q '^ready_ns' "$dir/ready" || e2e_fail "start $i not ready; log: $(cat "$log")"
  ready=$(field ready_ns) main=$(field main_ns)
  launch_ms+=("$(((ready - t0) / 1000))")
  main_ms+=("$(((ready - main) / 1000))")
  # A hot key that could not be registered, like a missing device, shows a box during the
  # start (it would not be ready without OK); the icon docks once the start is over.
  ! grep -q '^msgbox' "$log" || e2e_fail "start $i showed a box: $(cat "$log")"
  e2e_wait_for 10 "the tray icon of start $i" e2e_tray_docked "$pid" || e2e_fail "start $i: no tray icon"
  if ((i < runs - 1)); then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  fi
done

echo "start, launch to ready ($runs runs): $(bench_stats "${launch_ms[@]}")"
echo "start, main() to ready ($runs runs): $(bench_stats "${main_ms[@]}")"

# Idle for the measurement; nothing to wait for.
sleep 2
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
echo "memory after 2 s idle: VmRSS $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB  Pss $((pss / 1024)).$(((pss % 1024) * 10 / 1024)) MB"
median=$(bench_median 1000 "${launch_ms[@]}")
echo "goals: median start < 150 ms: $(bench_below "$median" 150);" \
  "VmRSS < 40 MB: $([ "$rss" -lt 40960 ] && echo met || echo MISSED)"
