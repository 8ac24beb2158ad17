#!/usr/bin/env bash
# A program that stops answering while locked (SIGSTOP, as a deadlock would) is killed and
# started again by its watchdog, once it has been silent for its limit (10 s). The screen is
# covered all along (the stopped program's lock, then the watchdog's cover, then the new
# instance's lock), no key typed meanwhile reaches the xterm, and the password unlocks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
lock_start_watched

old=$pid
lock_signal STOP
deadline=$(($(date +%s) + 20 * ${E2E_PATIENCE:-4}))
until e2e_gone "$old"; do
  (($(date +%s) < deadline)) || e2e_fail "the stopped program was never killed; log: $(log)"
  ! e2e_panel_shown || e2e_fail "the panel shows while the program is stopped"
  [ -n "$(lock_watchdog_cover)" ] || lock_up "$old" || [ -n "$(lock_instances | grep -vx "$old")" ] ||
    e2e_fail "uncovered while the program is stopped"
  xdotool type leak
done
lock_next_instance "$old"
lock_unlock
e2e_victim_untouched
e2e_log "ok"
