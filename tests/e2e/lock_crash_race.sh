#!/usr/bin/env bash
# A crash hands the keyboard on with no gap. Another client (grab-thief) races the lock: every
# millisecond it takes the focus, types a key and tries the keyboard grab. While it races, the
# locked program is killed with SIGKILL, then stopped with SIGSTOP (the watchdog kills it as
# hung); each time the watchdog covers and the instance it starts takes over. The other client
# never gets the grab and no key reaches it. After the unlock it gets the grab at once: no
# cover and no grab of a dead program's connection stays behind.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

thief_bin="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/grab-thief"
[ -x "$thief_bin" ] || e2e_fail "no grab thief at $thief_bin (build it first)"
coproc THIEF { exec "$thief_bin"; }
E2E_PIDS+=("$THIEF_PID")
# thief COMMAND: its answer in $reply.
thief() {
  echo "$1" >&"${THIEF[1]}"
  read -r -t 30 -u "${THIEF[0]}" reply || e2e_fail "no answer from the grab thief to: $1"
}
keyboard_free() { thief try && [ "$reply" = free ]; }
keyboard_free || e2e_fail "the keyboard is held before the lock: $reply"

lock_start_locked watchdog
thief try
[ "$reply" = held ] || e2e_fail "the lock holds no keyboard grab"

for signal in KILL STOP; do
  thief race
  [ "$reply" = racing ] || e2e_fail "grab thief: $reply"
  old=$pid
  lock_signal "$signal"
  lock_next_instance "$old"
  e2e_gone "$old" || e2e_fail "the SIG$signal program still runs"
  thief stop
  e2e_log "SIG$signal: the other client's grabs, keys that reached it, keys typed: $reply"
  read -r what grabbed leaked typed <<<"$reply"
  [ "$what" = stopped ] && ((typed > 0)) || e2e_fail "grab thief: $reply"
  [ "$grabbed" = 0 ] && [ "$leaked" = 0 ] ||
    e2e_fail "SIG$signal: the other client got the keyboard $grabbed times and $leaked keys"
done

lock_unlock
e2e_wait_for 5 "the watchdog to end" eval '[ -z "$(lock_watchdogs)" ]' || e2e_fail "the watchdog stays"
e2e_wait_for 5 "the keyboard free" keyboard_free || e2e_fail "the keyboard stays held after the unlock"
[ -z "$(lock_watchdog_cover)" ] || e2e_fail "the watchdog's cover stays after the unlock"
e2e_log "ok"
