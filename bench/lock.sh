#!/usr/bin/env bash
# Speed and cost of the lock on a private X desktop (not a test: it prints figures).
#   bench/lock.sh [RUNS]      (default 10; VARNOK_BIN_DIR: default build/bin)
# - varnok, started locked: from the lock call (the taskbar lookup every lock starts with)
#   to the keyboard and pointer grabbed, and to the screen covered (both grabs on the mapped
#   lock window), from the program's own trace; from launch to the keyboard grab, seen from
#   outside by the probe (bench/lock_probe) that also times the other lockers. These starts
#   have no crash watchdog beside them: the benchmark ends them while locked;
# - varnok already running, with its crash watchdog: from the lock hot key's press to the
#   screen covered and grabbed, then unlocked with the password, in rounds of their own with
#   the other lockers (the hot key instance would hold the started ones' hot keys);
# - Debian's i3lock and xsecurelock on the same display in the same rounds, launch to the
#   keyboard grab; installed on demand, left out when they cannot be;
# - the ratios; the CPU time all the program's threads use while it is locked for 10 s,
#   with the guard running (the scheduler's count, /proc/PID/task/*/schedstat), and that of
#   a bare Qt program with a 100 ms timer (bench/lock_probe/qt_timer.cpp) beside it.
# Goals: lock call to covered, median under 30 ms; hot key to covered no slower than i3lock's
# launch to grab; CPU while locked under 0.25 % of a core.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
runs=${1:-10}
e2e_init
e2e_start_desktop

probe="$E2E_TMP/grab_probe"
c++ -std=c++20 -O2 -o "$probe" "$E2E_REPO/bench/lock_probe/grab_probe.cpp" \
  $(pkg-config --cflags --libs xcb) || e2e_fail "cannot build the grab probe"
qt_timer="$E2E_TMP/qt_timer"
c++ -std=c++20 -O2 -fPIC -o "$qt_timer" "$E2E_REPO/bench/lock_probe/qt_timer.cpp" \
  $(pkg-config --cflags --libs Qt6Widgets) || e2e_fail "cannot build the bare Qt program"

mapfile -t others < <(bench_other_lockers)
lockers=(varnok "${others[@]}")

dir=$(e2e_app_dir bench)
e2e_db init "$dir/UsbConfig.mdb" >/dev/null
e2e_db set "$dir/UsbConfig.mdb" IsStartLock 1 >/dev/null
# A registered device: no message box at the start.
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_1234&PID_5678\0001' >/dev/null

trace() { awk -v k="$1" '$1 " " $2 == k {print $3; exit}' "$dir/run.log"; }
field() { awk -v k="$1" '$1 == k {print $2; exit}' "$2"; }
covered() { grep -q '^lock covered' "$dir/run.log"; }
declare -A launch_ms
call_grab_us=() call_covered_us=()

# One start of a locker under the probe; its process group is ended afterwards.
run_once() {
  local locker=$1 out="$E2E_TMP/probe.out" cmd
  case $locker in
    varnok) cmd=(env VARNOK_TRACE=1 VARNOK_READY_FILE="$dir/ready" "$dir/varnok") ;;
    i3lock) cmd=(i3lock -n) ;;
    *) cmd=("$locker") ;;
  esac
  rm -f "$dir/ready" "$out"
  e2e_spawn "$probe" "${cmd[@]}" >"$out" 2>"$dir/run.log"
  local probe_pid=$E2E_PID pid
  e2e_wait_for 15 "$locker to grab the keyboard" grep -q '^grab_ms' "$out" ||
    e2e_fail "$locker: $(cat "$dir/run.log")"
  pid=$(field pid "$out")
  E2E_PIDS+=("-$pid")
  launch_ms[$locker]+="$(field grab_ms "$out") "
  if [ "$locker" = varnok ]; then
    e2e_wait_for 10 "the lock to cover the screen" covered || e2e_fail "varnok: $(cat "$dir/run.log")"
    local start
    start=$(trace "taskbar lookup")
    call_grab_us+=("$((($(trace "grab held") - start) / 1000))")
    call_covered_us+=("$((($(trace "lock covered") - start) / 1000))")
  fi
  # The probe is the locker's parent and ends when it does.
  kill -- "-$pid" 2>/dev/null || true
  wait "$probe_pid" || true
  # A locker ended while locked gives the panel back through the X server (varnok: its
  # save-set), a moment later.
  e2e_wait_for 10 "the panel" e2e_panel_shown || e2e_fail "no panel after $locker"
}

for ((i = 0; i < runs; i++)); do
  for locker in "${lockers[@]}"; do run_once "$locker"; done
done

# The lock hot key of a running instance, with its crash watchdog as installed.
hot=$(e2e_secret_app hotkey)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$hot/"
e2e_start_varnok "$hot" VARNOK_TRACE=1
hot_pid=$E2E_PID
hot_log="$hot/varnok.log"
e2e_wait_for 20 "the hot key instance to start" e2e_ready "$hot" || e2e_fail "no start: $(cat "$hot_log")"
coproc XDOTOOL { exec xdotool -; }
E2E_PIDS+=("$XDOTOOL_PID")
now_ns() { local t=${EPOCHREALTIME/./}; echo "${t}000"; }
nth_covered() { awk -v n="$1" '/^lock covered / && ++c == n {print $NF; exit}' "$hot_log"; }
has_covered() { [ -n "$(nth_covered "$1")" ]; }
hotkey_us=()
for ((i = 1; i <= runs; i++)); do
  # "press": the key handed to an xdotool that already runs, with no delay between events.
  n=$(($(grep -c '^lock covered ' "$hot_log" || true) + 1))
  t0=$(now_ns)
  echo "key --delay 0 ctrl+alt+shift+F2" >&"${XDOTOOL[1]}"
  e2e_wait_for 10 "the hot key lock" has_covered "$n" || e2e_fail "no lock: $(cat "$hot_log")"
  hotkey_us+=("$((($(nth_covered "$n") - t0) / 1000))")
  e2e_double_click 300 200
  e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$hot_pid" || e2e_fail "no dialog"
  xdotool type secret
  xdotool key Return
  e2e_wait_for 10 "the unlock" e2e_unlocked "$hot_pid" || e2e_fail "still locked"
  for locker in "${lockers[@]:1}"; do run_once "$locker"; done
done
kill "$hot_pid"
wait "$hot_pid" || true

echo "lock of varnok ($runs runs, from its trace; medians):"
echo "  lock call to keyboard and pointer grabbed: $(bench_median 1000 "${call_grab_us[@]}") ms"
covered_median=$(bench_median 1000 "${call_covered_us[@]}")
echo "  lock call to screen covered and grabbed:   $covered_median ms (range $(bench_range 1000 "${call_covered_us[@]}") ms)"
echo "launch to keyboard grab, seen by the probe ($runs runs each; medians):"
declare -A launch_median
for locker in "${lockers[@]}"; do
  read -ra values <<<"${launch_ms[$locker]}"
  launch_median[$locker]=$(bench_median 1 "${values[@]}")
  printf '  %-12s %8s ms\n' "$locker" "${launch_median[$locker]}"
done
hotkey_median=$(bench_median 1000 "${hotkey_us[@]}")
echo "lock hot key of a running varnok, press to screen covered and grabbed ($runs runs):"
echo "  $(bench_stats "${hotkey_us[@]}")"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
hotkey_ratio=""
for locker in "${lockers[@]:1}"; do
  echo "  ratio varnok / $locker, launch to grab: $(ratio "${launch_median[varnok]}" "${launch_median[$locker]}")"
  echo "  ratio varnok lock call to covered / $locker launch to grab: $(ratio "$covered_median" "${launch_median[$locker]}")"
  r=$(ratio "$hotkey_median" "${launch_median[$locker]}")
  echo "  ratio varnok hot key to covered / $locker launch to grab: $r"
  [ "$locker" = i3lock ] && hotkey_ratio=$r
done

# CPU while locked: user and system ticks of the process over 10 s of being locked.
rm -f "$dir/ready"
e2e_spawn env VARNOK_TRACE=1 VARNOK_READY_FILE="$dir/ready" "$dir/varnok" 2>"$dir/run.log"
pid=$E2E_PID
e2e_wait_for 10 "the lock to cover the screen" covered || e2e_fail "varnok did not lock"
e2e_wait_for 10 "the start to finish" e2e_ready "$dir"
# Time on a CPU of all the program's threads, in ns, as the scheduler counts it.
e2e_spawn "$qt_timer"
bare=$E2E_PID
# Past its start-up.
sleep 1
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{t += $1} END {printf "%d", t}'; }
c0=$(cpu_ns "$pid") b0=$(cpu_ns "$bare") s0=$EPOCHREALTIME
# The measured period itself: nothing to wait for.
sleep 10
c1=$(cpu_ns "$pid") b1=$(cpu_ns "$bare") s1=$EPOCHREALTIME
percent() { awk -v c="$1" -v a="$s0" -v b="$s1" 'BEGIN {printf "%.3f", 100 * c / 1e9 / (b - a)}'; }
cpu=$(percent "$((c1 - c0))")
echo "CPU while locked, 10 s with the guard running: $cpu % of a core"
echo "CPU of a bare Qt program with a 100 ms timer, the same 10 s: $(percent "$((b1 - b0))") % of a core"
echo "goals: lock call to covered < 30 ms: $(bench_below "$covered_median" 30);" \
  "hot key to covered / i3lock launch to grab <= 1.0: $(bench_below "${hotkey_ratio:-0}" 1.0001);" \
  "CPU while locked < 0.25 %: $(bench_below "$cpu" 0.25)"
