#!/usr/bin/env bash
# The program and its watchdog watch each other. The watchdog killed with SIGKILL while locked
# is started again by the program at once; the program killed next is started again by the
# new watchdog, locked, no key typed meanwhile reaches the xterm, and the password unlocks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
lock_start_watched

first=$(lock_watchdogs)
kill -KILL "$first"
e2e_wait_for 5 "a new watchdog" eval '[ -n "$(lock_watchdogs | grep -vx "$first")" ]' ||
  e2e_fail "no watchdog runs; log: $(log)"
e2e_locked "$pid" || e2e_fail "the lock went with the watchdog"

old=$pid
lock_signal KILL
xdotool type leak
lock_next_instance "$old"
lock_unlock
e2e_victim_untouched
e2e_log "ok"
