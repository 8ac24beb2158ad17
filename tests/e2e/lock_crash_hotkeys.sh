#!/usr/bin/env bash
# The instance the watchdog starts after a crash has the hot keys: the dead program's
# connection, which held them, is gone before it registers them. No "taken" box, and after
# the unlock the lock hot key locks again.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop
lock_start_locked watchdog

old=$pid
lock_signal KILL
lock_next_instance "$old"
lock_unlock
! grep -a '程序热键已经占用' "$dir/varnok.log" || e2e_fail "the new instance found its hot keys taken"
e2e_wait_for 10 "the tray icon" e2e_tray_docked "$pid" || e2e_fail "no tray icon after the unlock"
xdotool key ctrl+alt+shift+F2
e2e_wait_for 10 "the lock hot key" lock_up "$pid" || e2e_fail "the lock hot key did not lock; log: $(log)"
e2e_log "ok"
