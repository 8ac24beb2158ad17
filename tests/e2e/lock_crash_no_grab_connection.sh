#!/usr/bin/env bash
# A lock without a grab connection (none can be made: no-grab-connection.so is preloaded into
# the program) holds the keyboard on the program's own connection, and its crash watchdog takes
# it on its cover. While another client (grab-thief) races the lock, the program is killed with
# SIGKILL, twice: the watchdog hands nothing on as a grab connection (none of its own
# connections either), each instance it starts takes the keyboard from the watchdog's cover
# under a server grab, and the other client gets neither the grab nor a key.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
preload="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/no-grab-connection.so"
[ -f "$preload" ] || e2e_fail "no $preload (build it first)"
export LD_PRELOAD=$preload
e2e_init
e2e_start_desktop

lock_start_thief
lock_keyboard_free || e2e_fail "the keyboard is held before the lock: $reply"
lock_start_locked watchdog
thief try
[ "$reply" = held ] || e2e_fail "the lock holds no keyboard grab"

for round in 1 2; do
  lock_thief_race
  old=$pid
  lock_signal KILL
  lock_next_instance "$old"
  e2e_wait_for 5 "the killed program to end" e2e_gone "$old" || e2e_fail "the killed program still runs"
  lock_thief_lost "kill -9 $round without a grab connection"
  ! grep -q "keyboard connection adopted" "$dir/varnok.log" ||
    e2e_fail "an instance adopted a connection as the keyboard's; log: $(log)"
done

lock_unlock
e2e_wait_for 5 "the watchdog to end" eval '[ -z "$(lock_watchdogs)" ]' || e2e_fail "the watchdog stays"
e2e_wait_for 5 "the keyboard free" lock_keyboard_free || e2e_fail "the keyboard stays held after the unlock"
e2e_log "ok"
