#!/usr/bin/env bash
# Speed of the crash watchdog on a private X desktop (not a test: it prints figures).
#   bench/crash.sh [RUNS]      (default 20; VARNOK_BIN_DIR: default build/bin)
# The program runs locked with its watchdog. The probe (bench/crash-probe, another client
# with a full-screen window under the lock and the pointer over it) kills the program with
# SIGKILL and, typing a key every 0.5 ms, times until the keyboard is grabbed again (by the
# watchdog's cover), counting the keys that reached it meanwhile. Each round kills the
# instance the watchdog started in the round before, once that one is locked.
# Goals: kill -9 to covered and grabbed again under 20 ms (median and worst); no key leaked.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
runs=${1:-20}
e2e_init
e2e_start_desktop

probe_bin="$(dirname "$VARNOK_BIN_DIR")/bench/crash-probe"
[ -x "$probe_bin" ] || e2e_fail "no probe at $probe_bin (build the target crash-probe)"
coproc PROBE { exec "$probe_bin"; }
E2E_PIDS+=("$PROBE_PID")
# probe COMMAND: its answer in $reply.
probe() {
  [ -z "$1" ] || echo "$1" >&"${PROBE[1]}"
  read -r -t 30 -u "${PROBE[0]}" reply || e2e_fail "no answer from the probe to: $1"
}
probe ""
[ "$reply" = ready ] || e2e_fail "probe: $reply"
# Nothing holds the keyboard yet: a key typed reaches the probe, so a leak would be seen.
probe self
[ "$reply" = "self 1" ] || e2e_fail "the probe does not see the keys it types: $reply"

dir=$(e2e_app_dir bench)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
e2e_device_db "$dir/UsbConfig.mdb" secret IsStartLock 1 IsValidateUsb 0
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log="$dir/varnok.log"
instances() { pgrep -f "^$dir/varnok$" || true; }
watchdogs() { pgrep -f "^$dir/varnok-watchdog" || true; }
# Programs the watchdog starts are not this script's children: ended by their ids at the end.
trap 'kill $(instances) $(watchdogs) 2>/dev/null || true; e2e_cleanup' EXIT
watchdog_cover() { xdotool search --onlyvisible --name '^varnok-watchdog$' 2>/dev/null || true; }
grabs() { grep -c '^lock covered' "$log" || true; }

# ready_to_kill N: the instance $pid is locked and holds the grabs (the Nth "lock covered" of
# the shared log), the watchdog's cover is gone and the instance's own watchdog runs.
ready_to_kill() {
  local n=$1
  e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(tail "$log")"
  e2e_wait_for 10 "the grabs" eval '[ "$(grabs)" -ge "$n" ]' || e2e_fail "no grab"
  e2e_wait_for 10 "the hand-over" eval '[ -z "$(watchdog_cover)" ]' || e2e_fail "the cover stays"
  e2e_wait_for 10 "one watchdog" eval '[ "$(watchdogs | wc -l)" = 1 ]' || e2e_fail "watchdogs: $(watchdogs)"
}

held_us=() leaked=0 sent=0 covers=0
ready_to_kill 1
for ((i = 1; i <= runs; i++)); do
  probe "kill $pid"
  read -r what us keys cover typed <<<"$reply"
  [ "$what" = held ] || e2e_fail "round $i: $reply"
  e2e_log "round $i: $reply"
  held_us+=("$us")
  leaked=$((leaked + keys)) sent=$((sent + typed)) covers=$((covers + cover))
  e2e_wait_for 10 "a new instance" eval '[ -n "$(instances)" ]' || e2e_fail "nothing started"
  pid=$(instances)
  ready_to_kill $((i + 1))
done

worst_us=$(printf '%s\n' "${held_us[@]}" | sort -g | tail -1)
median_ms=$(bench_median 1000 "${held_us[@]}")
worst_ms=$(bench_median 1000 "$worst_us")
echo "kill -9 of the locked program to screen covered and keyboard grabbed again ($runs rounds):"
echo "  $(bench_stats "${held_us[@]}")"
echo "  the watchdog's cover mapped when the grab was seen: $covers of $runs rounds"
echo "  keys typed meanwhile (one every 0.5 ms): $sent; reached the other client: $leaked"
echo "goals: median < 20 ms: $(bench_below "$median_ms" 20); worst < 20 ms: $(bench_below "$worst_ms" 20);" \
  "no key leaked: $(bench_below "$leaked" 1)"
