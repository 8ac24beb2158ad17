#!/usr/bin/env bash
# A forged hand-over mark ends no watchdog. After a kill -9, another client
# (tests/e2e/cover_forger.cpp) stops the instance the watchdog starts as it is forked (it cannot
# show its lock), and maps a window of its own carrying the lock cover's mark and the mark that
# the grabs are held, both with that instance's process id. The watchdog knows the window is not the instance's
# (the X server tells whose it is) and keeps the screen covered; once the instance runs again
# it hands over to it, and a second kill -9 is covered as the first. Another client racing for
# the keyboard all along gets neither the grab nor a key.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
lock_start_watched
lock_start_thief

forger="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/cover-forger"
[ -x "$forger" ] || e2e_fail "no $forger (build it first)"
# The forger stops the instance the watchdog starts the moment it is forked.
watchdog=$(lock_watchdogs)
e2e_spawn "$forger" "$watchdog" >"$E2E_TMP/forger.out"
forger_pid=$E2E_PID
lock_thief_race
old=$pid
lock_signal KILL
e2e_wait_for 10 "the forged window" grep -q forged "$E2E_TMP/forger.out" ||
  e2e_fail "the forger mapped nothing; log: $(log)"
read -r _ next <"$E2E_TMP/forger.out"
e2e_never 3 "the watchdog to end" e2e_gone "$watchdog" ||
  e2e_fail "the watchdog took the forged window for the new instance's lock; log: $(log)"
e2e_panel_shown && e2e_fail "the panel shows after the forged mark"
kill -CONT "$next"
lock_next_instance "$old"
lock_thief_lost "the forged mark"

lock_thief_race
lock_signal KILL
lock_next_instance "$next"
lock_thief_lost "the second kill -9"
kill "$forger_pid"
lock_unlock
e2e_victim_untouched
e2e_log "ok"
