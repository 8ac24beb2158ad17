#!/usr/bin/env bash
# The lock under a key flood on a private X desktop (not a test: it prints figures).
#   bench/keyflood.sh [SECONDS] [RUNS]   (default 5 s, 3 runs; VARNOK_BIN_DIR: default build/bin)
# Another client types "a" with XTEST as fast as the X server takes it, for SECONDS, into
# varnok's logon dialog over the lock, and into Debian's i3lock and xsecurelock (installed
# on demand, left out when they cannot be), each on a desktop of its own. Meanwhile another
# client's full-screen override-redirect window maps at the flood's start and raises itself
# every 100 ms; for varnok, another client's managed window (an xterm) opens halfway, for
# the guard to close. Figures, medians of the runs:
# - keys a second the locker absorbs: the presses sent over the time from the flood's start
#   until the locker's processes are idle again (their CPU time, as the scheduler counts
#   it, stops growing), and the CPU time each press cost them;
# - the share of the flood's time any of the flooding window showed above the lock
#   (stack-probe visible), and the ms until it was first covered;
# - varnok: the ms from the xterm's start until the guard had it closed, and whether the
#   dialog still takes the password after the flood (it unlocks).
# Goal: the flooding window on top well under 1 % of the time, no slower than i3lock.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
seconds=${1:-5}
runs=${2:-3}
probes="$(dirname "$VARNOK_BIN_DIR")/tests/e2e"
flood_bin="$probes/key-flood"
stack_probe="$probes/stack-probe"
for bin in "$flood_bin" "$stack_probe"; do
  [ -x "$bin" ] || e2e_fail "no $bin (build the targets key-flood and stack-probe first)"
done
e2e_init

mapfile -t others < <(bench_other_lockers)
lockers=(varnok "${others[@]}")

# The process and its descendants (xsecurelock's saver and prompt), one id a line.
family() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1" || true); do family "$child" || true; done
}
# Time on a CPU of all their threads, in ns.
cpu_ns() {
  local pid total=0 t
  for pid in $(family "$1"); do
    # A helper may be gone by now (xsecurelock's prompt comes and goes).
    t=$({ cat /proc/"$pid"/task/*/schedstat 2>/dev/null || true; } | awk '{t += $1} END {printf "%d", t}')
    total=$((total + ${t:-0}))
  done
  echo "$total"
}
now_us() { echo "${EPOCHREALTIME/./}"; }
# covered_by LOCKER: a top-level window of i3lock ("i3lock") or xsecurelock ("obscurer") is up.
covered_by() {
  local name=i3lock
  [ "$1" = xsecurelock ] && name=obscurer
  xwininfo -root -children | grep -q "\"$name\": "
}

# settle PID: waits until the locker has used under 2 ms of CPU in 200 ms; prints the
# microsecond time of the last look at which it was still busy.
settle() {
  local pid=$1 last busy c
  last=$(cpu_ns "$pid")
  busy=$(now_us)
  for ((i = 0; i < 600; i++)); do
    sleep 0.2
    c=$(cpu_ns "$pid")
    if ((c - last < 2000000)); then
      echo "$busy"
      return
    fi
    last=$c
    busy=$(now_us)
  done
  echo "$busy"
}

declare -A rate_v cost_v shown_v first_v
close_ms=() answered=()

run_once() {
  local locker=$1 pid dir="" start0 cpu0 flood_pid vis_pid out="$E2E_TMP/flood.out" vis="$E2E_TMP/visible.out"
  e2e_start_bare_desktop >/dev/null 2>&1
  case $locker in
    varnok)
      dir=$(e2e_secret_app "varnok.$RANDOM")
      e2e_db set "$dir/UsbConfig.mdb" IsStartLock 1 >/dev/null
      e2e_start_varnok "$dir" VARNOK_TRACE=1
      pid=$E2E_PID
      e2e_wait_for 20 "the lock" grep -q '^lock covered' "$dir/varnok.log" || e2e_fail "varnok did not lock"
      e2e_double_click 300 200
      e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no logon dialog"
      e2e_await_focus "$(e2e_window "登陆验证" "$pid")"
      ;;
    i3lock)
      e2e_spawn i3lock -n
      pid=$E2E_PID
      ;;
    xsecurelock)
      e2e_spawn env XSECURELOCK_SAVER=saver_blank xsecurelock 2>>"$E2E_TMP/xsecurelock.log"
      pid=$E2E_PID
      ;;
  esac
  [ "$locker" = varnok ] || e2e_wait_for 10 "$locker's window" covered_by "$locker" ||
    e2e_fail "$locker did not lock"
  cpu0=$(cpu_ns "$pid")
  start0=$(now_us)
  e2e_spawn "$flood_bin" 0 "$seconds" >"$out"
  flood_pid=$E2E_PID
  e2e_spawn "$stack_probe" visible "$seconds" 100 >"$vis"
  vis_pid=$E2E_PID
  if [ "$locker" = varnok ]; then
    sleep "$(awk -v s="$seconds" 'BEGIN {print s / 2}')"
    local t0 xterm_pid
    t0=$(now_us)
    e2e_spawn xterm -T e2e-foreign -e sleep 600
    xterm_pid=$E2E_PID
    if e2e_wait_for 30 "the guard to close the xterm" e2e_gone "$xterm_pid"; then
      close_ms+=("$((($(now_us) - t0) / 1000))")
    else
      close_ms+=("none")
    fi
  fi
  wait "$flood_pid" "$vis_pid" || true
  local busy sent cpu
  busy=$(settle "$pid")
  cpu=$(($(cpu_ns "$pid") - cpu0))
  read -r _ sent _ <"$out" || e2e_fail "$locker: no flood"
  rate_v[$locker]+="$(awk -v n="$sent" -v us="$((busy - start0))" 'BEGIN {printf "%.0f", n / us * 1e6}') "
  cost_v[$locker]+="$(awk -v n="$sent" -v c="$cpu" 'BEGIN {printf "%.2f", c / n / 1000}') "
  read -r _ shown first _ <"$vis" || e2e_fail "$locker: no figures from the flooding window"
  shown_v[$locker]+="$shown "
  first_v[$locker]+="$first "
  e2e_log "$locker: sent $sent, busy until $(((busy - start0) / 1000)) ms, cpu $((cpu / 1000000)) ms, shown $shown %"
  if [ "$locker" = varnok ]; then
    xdotool key ctrl+a
    xdotool type secret
    xdotool key Return
    if e2e_wait_for 30 "the unlock" eval '! e2e_has_window "登陆验证" "$pid"'; then answered+=(yes); else answered+=(no); fi
  fi
  # The desktop goes with everything on it, the locker's helpers too (xsecurelock's).
  local i
  for i in $(family "$pid"); do kill "$i" 2>/dev/null || true; done
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do kill "${E2E_PIDS[i]}" 2>/dev/null || true; done
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do wait "${E2E_PIDS[i]}" 2>/dev/null || true; done
  E2E_PIDS=()
}

for ((r = 0; r < runs; r++)); do
  for locker in "${lockers[@]}"; do run_once "$locker"; done
done

median_of() {
  local -a values
  read -ra values <<<"$1"
  bench_median 1 "${values[@]}"
}
echo "key flood, $seconds s of XTEST presses as fast as the X server takes them ($runs runs; medians):"
printf '  %-12s %14s %14s %16s %16s\n' locker "keys/s" "CPU us/key" "window shown %" "first covered ms"
for locker in "${lockers[@]}"; do
  printf '  %-12s %14s %14s %16s %16s\n' "$locker" "$(median_of "${rate_v[$locker]}")" \
    "$(median_of "${cost_v[$locker]}")" "$(median_of "${shown_v[$locker]}")" \
    "$(median_of "${first_v[$locker]}")"
done
echo "varnok: new foreign window closed by the guard after (ms): ${close_ms[*]}"
echo "varnok: the password unlocks after the flood: ${answered[*]}"
echo "goal: flooding window shown < 1 %: $(bench_below "$(median_of "${shown_v[varnok]}")" 1)"
