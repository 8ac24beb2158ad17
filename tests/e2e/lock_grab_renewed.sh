#!/usr/bin/env bash
# A grab connection made anew while locked goes to the crash watchdog. The grab connection ends
# while locked (end_socket.py shuts the copy the watchdog holds down, as a server reset would):
# the program makes a new one and grabs the keyboard on it. Then, while another client
# (grab-thief) races the lock, the program is killed with SIGKILL: the watchdog holds the new
# connection, so the keyboard stays grabbed, and the other client gets neither the grab nor a
# key until the instance it starts has taken over; the password unlocks, and then the keyboard is
# free.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
lock_start_watched

lock_start_thief
thief try
[ "$reply" = held ] || e2e_fail "the lock holds no keyboard grab"

watchdog=$(lock_watchdogs)
python3 "$(dirname "$0")/end_socket.py" "$watchdog" 5 || e2e_fail "cannot end the grab connection"
e2e_wait_for 5 "a new grab connection" grep -q "keyboard's own connection ended; making a new one" \
  "$dir/varnok.log" || e2e_fail "the program made no new connection; log: $(log)"
e2e_wait_for 5 "the keyboard held again" eval 'thief try && [ "$reply" = held ]' ||
  e2e_fail "the keyboard stays free"
[ "$(lock_watchdogs)" = "$watchdog" ] || e2e_fail "watchdogs: $(lock_watchdogs) (was $watchdog)"

lock_thief_race
old=$pid
lock_signal KILL
lock_next_instance "$old"
lock_thief_lost "the program killed after its grab connection was made anew"

lock_unlock
e2e_wait_for 5 "the watchdog to end" eval '[ -z "$(lock_watchdogs)" ]' || e2e_fail "the watchdog stays"
e2e_wait_for 5 "the keyboard free" lock_keyboard_free || e2e_fail "the keyboard stays held after the unlock"
e2e_victim_untouched
e2e_log "ok"
