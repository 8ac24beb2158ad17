#!/usr/bin/env bash
# With USB checking on and a device registered, the password cannot be reached from the lock
# window: neither a double-click nor the logon key opens the logon dialog; only the
# registered device can (the USB key tests). The screen stays locked.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
db="$dir/UsbConfig.mdb"
e2e_device_db "$db" secret IsStartLock 1 IsValidateUsb 1
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(cat "$dir/varnok.log")"
lock=$(e2e_lock_window "$pid")
e2e_wait_for 5 "the lock window to have the focus" e2e_focused "$lock" || e2e_fail "lock not focused"

e2e_double_click 300 200
xdotool key F1
# Input the program ignores leaves nothing to wait for: give it two seconds in which a
# dialog would have come. (A window spawned right after the input is no marker: the window
# manager does not give a new window the focus so soon after the user typed, so the guard
# would have nothing to close.)
e2e_never 2 "a logon dialog" e2e_has_window "登陆验证" "$pid" ||
  e2e_fail "the lock window opened the logon dialog"
e2e_locked "$pid" || e2e_fail "no longer locked"
e2e_keep_shot "$(e2e_screenshot lock-usb-checking)"
e2e_log "ok"
