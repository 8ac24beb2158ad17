#!/usr/bin/env bash
# An instance that dies inside its server grab freezes nothing. The program is preloaded with
# tests/e2e/server_grab_death.cpp; after a kill -9, the instance the watchdog starts dies
# (SIGKILL), then in a second round stops (SIGSTOP), right after its server grab request, as it
# takes the grabs from that watchdog. Its own watchdog holds a copy of its X connection, which
# would keep the grab, and every other client waiting, for good: it lets go of it (killing the
# stopped one first). The display answers again (xdpyinfo), the watchdog that started the dead
# instance starts another, which takes over; another client racing for the keyboard gets
# neither the grab nor a key, the password unlocks, and no key typed reached the xterm.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop
e2e_start_typing_victim
lock_start_thief

shim="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/server-grab-death.so"
[ -f "$shim" ] || e2e_fail "no $shim (build the target server-grab-death)"
armed="$E2E_TMP/server-grab-signal"
# Only the program obeys the file; the tools started from here ignore it.
export LD_PRELOAD=$shim E2E_SERVER_GRAB_SIGNAL=$armed
lock_start_locked watchdog

# die_in_server_grab SIGNAL: the running instance killed; the next one dies (KILL) or stops
# (STOP) right after its server grab request. The display answers again, and the instance the
# first watchdog starts in place of that one takes over the lock.
stopped_instance() {
  local p
  for p in $(lock_instances); do [[ $(ps -o stat= -p "$p") == T* ]] && return 0; done
  return 1
}
die_in_server_grab() {
  local old=$pid
  echo "$1" >"$armed"
  lock_thief_race
  lock_signal KILL
  e2e_wait_for 20 "the next instance's server grab" test -e "$armed.taken" ||
    e2e_fail "no instance took a server grab; log: $(log)"
  rm -f "$armed.taken"
  e2e_wait_for 20 "the display to answer" timeout 2 xdpyinfo ||
    e2e_fail "the display stays frozen; log: $(log)"
  e2e_wait_for 20 "the stopped instance to be killed" eval '! stopped_instance' ||
    e2e_fail "the stopped instance lives on; log: $(log)"
  lock_next_instance "$old"
  e2e_wait_for 10 "one watchdog" eval '[ "$(lock_watchdogs | wc -l)" = 1 ]' ||
    e2e_fail "watchdogs: $(lock_watchdogs); log: $(log)"
  lock_thief_lost "SIG$1 inside the server grab"
}
die_in_server_grab KILL
die_in_server_grab STOP
lock_unlock
e2e_victim_untouched
e2e_log "ok"
