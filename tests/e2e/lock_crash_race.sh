#!/usr/bin/env bash
# A crash hands the keyboard and the pointer on with no gap. Another client (grab-thief) races
# the lock: every millisecond it takes the focus, types a key and tries the keyboard grab and
# the pointer grab. While it races, the locked program is killed with SIGKILL, then stopped
# with SIGSTOP (the watchdog kills it as hung); each time the watchdog covers and the instance
# it starts takes over. The other client never gets either grab and no key reaches it. After
# the unlock it gets the grab at once: no cover and no grab of a dead program's connection
# stays behind.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

lock_start_thief
lock_keyboard_free || e2e_fail "the keyboard is held before the lock: $reply"

lock_start_locked watchdog
thief try
[ "$reply" = held ] || e2e_fail "the lock holds no keyboard grab"

for signal in KILL STOP; do
  lock_thief_race pointer
  old=$pid
  lock_signal "$signal"
  lock_next_instance "$old"
  e2e_wait_for 5 "the SIG$signal program to end" e2e_gone "$old" || e2e_fail "the SIG$signal program still runs"
  lock_thief_lost "SIG$signal"
done

lock_unlock
e2e_wait_for 5 "the watchdog to end" eval '[ -z "$(lock_watchdogs)" ]' || e2e_fail "the watchdog stays"
e2e_wait_for 5 "the keyboard free" lock_keyboard_free || e2e_fail "the keyboard stays held after the unlock"
[ -z "$(lock_watchdog_cover)" ] || e2e_fail "the watchdog's cover stays after the unlock"
e2e_log "ok"
