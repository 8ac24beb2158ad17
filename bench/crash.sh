#!/usr/bin/env bash
# Speed of the crash watchdog on a private X desktop (not a test: it prints figures).
#   bench/crash.sh [RUNS]      (default 20; VARNOK_BIN_DIR: default build/bin)
# The program runs locked with its watchdog. The probe (bench/crash-probe, another client
# with a full-screen window under the lock and the pointer over it) kills the program with
# SIGKILL and, typing a key every 0.5 ms, times until the keyboard is seen held (by the lock's
# grab connection, which the watchdog keeps open, or by the watchdog's cover), counting the keys that reached it meanwhile: RUNS rounds where it takes
# the focus before each key, then RUNS where it leaves the focus alone. Each round kills the
# instance the watchdog started in the round before, once that one is locked.
# Goals: kill -9 to covered and grabbed again under 20 ms (median and worst); no key leaked.
# Then each attack on the crash watchdog, ATTACK_RUNS times (default 3), while the probe types
# a key every 0.5 ms (taking the focus) and tries the keyboard grab itself: the time nobody
# held the keyboard ("uncovered") and the keys that reached the probe. Goal: 0 ms, 0 keys.
#   kill -9               the program killed
#   connection killed     the watchdog's connection killed (XKillClient) while it watches,
#                         the program killed, and the watchdog's cover killed each time it
#                         shows, for 3 s
#   program's connection  the program's X connection killed (XKillClient on its cover): the
#                         X server lets its grabs go at once (the keyboard's is not there: it is
#                         on the lock's grab connection, which no client can name)
#   watchdog killed first the watchdog killed, then (once the program started another) the
#                         program
#   hung program          SIGSTOP; the watchdog kills it after 10 s without an answer
#   screens changed       a monitor removed or added while locked (the lock follows), then
#                         the program killed
#   forged mark           the program killed; the instance started in its place stopped as it
#                         is forked, while another client maps a window of its own marked as
#                         that instance's lock cover holding the grabs, for 3 s; then let run
#   renewed, kill -9      the grab connection ended while locked (its copy in the watchdog shut
#                         down, as a server reset would end it; before the probe watches), the
#                         program makes a new one and hands it to the watchdog; then the program
#                         killed
# Last, once: the instance started after a kill -9 dies right after its server grab request
# (tests/e2e/server_grab_death.cpp, preloaded): the time the display gave no answer, and the
# keys that reached the probe meanwhile. Goal: never frozen for good, 0 keys.
# NO_GRAB_CONNECTION=1 runs it all with no grab connection to be had (the program's are made to
# fail, as with an X server that takes no more clients): the keyboard is the program's own
# connection's and the watchdog cover's, and nothing may be handed on as a grab connection.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
source "$(dirname "$0")/../tests/e2e/lock_lib.sh"
runs=${1:-20}
attack_runs=${ATTACK_RUNS:-3}
e2e_init
e2e_start_bare_desktop
# Two monitors side by side, for the attack that changes them.
lock_monitor L 512/135x768/203+0+0 screen
lock_monitor R 512/135x768/203+512+0 none
e2e_start_panel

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
shim="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/server-grab-death.so"
[ -f "$shim" ] || e2e_fail "no $shim (build the target server-grab-death)"
forger="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/cover-forger"
[ -x "$forger" ] || e2e_fail "no $forger (build the target cover-forger)"
# The preloaded library acts only once its file is written: the last attack.
armed="$E2E_TMP/server-grab-signal"
if [ "${NO_GRAB_CONNECTION:-0}" = 1 ]; then
  preload="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/no-grab-connection.so"
  [ -f "$preload" ] || e2e_fail "no $preload (build the target no-grab-connection)"
  shim="$shim $preload"
fi
e2e_start_varnok "$dir" VARNOK_TRACE=1 LD_PRELOAD="$shim" E2E_SERVER_GRAB_SIGNAL="$armed"
pid=$E2E_PID
log="$dir/varnok.log"
instances() { e2e_instances "$dir/varnok"; }
watchdogs() { pgrep -f "^$dir/varnok-watchdog" || true; }
# Programs the watchdog starts are not this script's children: ended by their ids at the end.
e2e_before_cleanup 'kill $(instances) $(watchdogs) 2>/dev/null || true'
watchdog_cover() { e2e_window varnok-watchdog; }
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

# run_round MODE: one kill by the probe (eager or passive) and the wait for the next lock;
# the figures are added up by mode.
declare -A leaked sent covers held_us
round=0
run_round() {
  local mode=$1 what us keys cover typed
  round=$((round + 1))
  probe "kill $pid$([ "$mode" = eager ] || echo " $mode")"
  e2e_log "round $round $mode: $reply"
  read -r what us keys cover typed <<<"$reply"
  [ "$what" = held ] || e2e_fail "round $round: $reply"
  held_us[$mode]+="$us "
  leaked[$mode]=$((${leaked[$mode]:-0} + keys)) sent[$mode]=$((${sent[$mode]:-0} + typed))
  covers[$mode]=$((${covers[$mode]:-0} + cover))
  e2e_wait_for 10 "a new instance" eval '[ -n "$(instances)" ]' || e2e_fail "nothing started"
  pid=$(instances)
  ready_to_kill $((round + 1))
}

ready_to_kill 1
for mode in eager passive; do
  for ((i = 1; i <= runs; i++)); do run_round "$mode"; done
done

report() {
  local mode=$1 label=$2 values worst_us
  read -ra values <<<"${held_us[$mode]}"
  worst_us=$(printf '%s\n' "${values[@]}" | sort -g | tail -1)
  echo "kill -9 of the locked program to screen covered and keyboard grabbed again, $label ($runs rounds):"
  echo "  $(bench_stats "${values[@]}")"
  echo "  the watchdog's cover mapped when the grab was seen: ${covers[$mode]} of $runs rounds"
  echo "  keys typed meanwhile (one every 0.5 ms): ${sent[$mode]}; reached the other client: ${leaked[$mode]}"
  echo "  goals: median < 20 ms: $(bench_below "$(bench_median 1000 "${values[@]}")" 20);" \
    "worst < 20 ms: $(bench_below "$(bench_median 1000 "$worst_us")" 20);" \
    "no key leaked: $(bench_below "${leaked[$mode]}" 1)"
}
report eager "against a client that takes the focus and tries the grab itself each time it types"
report passive "against a client that leaves the focus where it falls"

# attack NAME MS COMMAND...: COMMAND attacks while the probe watches for MS ms; then the
# instance the watchdog started is waited for, locked with the grabs. Adds up the figures.
declare -A attack_us attack_leaked attack_sent
attack() {
  local name=$1 ms=$2 what us keys typed before old=$pid
  shift 2
  before=$(grabs)
  echo "watch $ms" >&"${PROBE[1]}"
  "$@"
  read -r -t 120 -u "${PROBE[0]}" what us keys typed || e2e_fail "no answer from the probe"
  [ "$what" = watched ] || e2e_fail "$name: $what $us"
  e2e_log "$name: uncovered $us us, $keys of $typed keys leaked"
  attack_us[$name]+="$us "
  attack_leaked[$name]=$((${attack_leaked[$name]:-0} + keys))
  attack_sent[$name]=$((${attack_sent[$name]:-0} + typed))
  e2e_wait_for 20 "a new instance" eval '[ -n "$(instances | grep -vx "$old")" ]' || e2e_fail "nothing started"
  pid=$(instances | grep -vx "$old" | tail -1)
  e2e_wait_for 20 "the lock" lock_up "$pid" || e2e_fail "not locked; log: $(tail "$log")"
  e2e_wait_for 10 "the grabs" eval '[ "$(grabs)" -gt "$before" ]' || e2e_fail "no grab"
  e2e_wait_for 10 "the hand-over" eval '[ -z "$(watchdog_cover)" ]' || e2e_fail "the cover stays"
  e2e_wait_for 10 "one watchdog" eval '[ "$(watchdogs | wc -l)" = 1 ]' || e2e_fail "watchdogs: $(watchdogs)"
}
kill_program() { kill -KILL "$pid"; }
kill_connections() {
  local until=$((SECONDS + 3)) w
  xkill -id "$(xdotool search --name '^varnok-watchdog$' | head -1)" >/dev/null
  kill -KILL "$pid"
  while ((SECONDS < until)); do
    for w in $(watchdog_cover); do xkill -id "$w" >/dev/null 2>&1 || true; done
  done
}
kill_program_connection() { xkill -id "$(lock_cover_of "$pid")" >/dev/null; }
kill_watchdog_first() {
  local first
  first=$(watchdogs)
  kill -KILL "$first"
  e2e_wait_for 5 "a new watchdog" eval '[ -n "$(watchdogs | grep -vx "$first")" ]' || e2e_fail "no new watchdog"
  kill -KILL "$pid"
}
stop_program() { kill -STOP "$pid"; }
# The grab connection ended under the lock and made anew, before the probe watches: the moment
# the keyboard waits for the new connection's grab is not what is measured.
renewed() { grep -c "made its grab connection anew" "$log" || true; }
renew_grab_connection() {
  local before
  before=$(renewed)
  python3 "$(dirname "$0")/../tests/e2e/end_socket.py" "$(watchdogs)" 5 || e2e_fail "cannot end the grab connection"
  e2e_wait_for 5 "the new grab connection in the watchdog" eval '[ "$(renewed)" -gt "$before" ]' ||
    e2e_fail "the watchdog got no new grab connection; log: $(tail "$log")"
  # The program grabs on it a moment after handing it over.
  sleep 0.5
}
change_screens() {
  local before
  before=$(e2e_geometry "$(lock_cover_of "$pid")")
  if xrandr --listmonitors | grep -q ' R '; then
    xrandr --delmonitor R >/dev/null
  else
    lock_monitor R 512/135x768/203+512+0 none
  fi
  e2e_wait_for 5 "the lock to follow" eval '[ "$(e2e_geometry "$(lock_cover_of "$pid")")" != "$before" ]' ||
    e2e_fail "the lock stays at $before"
  kill -KILL "$pid"
}

forge_mark() {
  local next
  : >"$E2E_TMP/forger.out"
  "$forger" "$(watchdogs)" >"$E2E_TMP/forger.out" &
  local forger_pid=$!
  kill -KILL "$pid"
  e2e_wait_for 10 "the forged window" grep -q forged "$E2E_TMP/forger.out" || e2e_fail "nothing forged"
  read -r _ next <"$E2E_TMP/forger.out"
  sleep 3
  kill "$forger_pid"
  kill -CONT "$next"
}

names=("kill -9" "connection killed" "program's connection" "watchdog killed first" "hung program"
  "screens changed" "forged mark")
[ "${NO_GRAB_CONNECTION:-0}" = 1 ] || names+=("renewed, kill -9")
for ((i = 1; i <= attack_runs; i++)); do
  attack "kill -9" 3000 kill_program
  attack "connection killed" 4000 kill_connections
  attack "program's connection" 3000 kill_program_connection
  attack "watchdog killed first" 4000 kill_watchdog_first
  attack "hung program" 14000 stop_program
  attack "screens changed" 4000 change_screens
  attack "forged mark" 6000 forge_mark
  if [ "${NO_GRAB_CONNECTION:-0}" != 1 ]; then
    renew_grab_connection
    attack "renewed, kill -9" 3000 kill_program
  fi
done
echo "attacks on the crash watchdog ($attack_runs rounds each; the probe types a key every 0.5 ms):"
for name in "${names[@]}"; do
  read -ra values <<<"${attack_us[$name]}"
  worst=$(printf '%s\n' "${values[@]}" | sort -g | tail -1)
  printf '  %-22s uncovered: worst %s ms, total %s ms; keys leaked %s of %s\n' "$name" \
    "$(bench_median 1000 "$worst")" \
    "$(awk '{s = 0; for (i = 1; i <= NF; i++) s += $i; printf "%.1f", s / 1000}' <<<"${values[*]}")" \
    "${attack_leaked[$name]}" "${attack_sent[$name]}"
done

# Last: the next instance dies inside its server grab. Two watchdogs then cover (the dead
# instance's parent and its own), so nothing is waited for after it but the display.
echo KILL >"$armed"
echo "watch 8000" >&"${PROBE[1]}"
kill -KILL "$pid"
e2e_wait_for 20 "the next instance's server grab" test -e "$armed.taken" || e2e_fail "no server grab taken"
frozen_from=$(date +%s%N)
e2e_wait_for 30 "the display to answer" timeout 1 xdpyinfo || e2e_fail "the display stays frozen"
frozen_ms=$((($(date +%s%N) - frozen_from) / 1000000))
read -r -t 120 -u "${PROBE[0]}" what us keys typed || e2e_fail "no answer from the probe"
printf '  %-22s display without an answer for %s ms (to a tool polling it); uncovered %s ms; keys leaked %s of %s\n' \
  "dies in server grab" "$frozen_ms" "$(bench_median 1000 "$us")" "$keys" "$typed"
