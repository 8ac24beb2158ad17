#!/usr/bin/env bash
# The logon dialog over the lock wears the drawn frame too: out of the window manager's hands
# (override-redirect) and still with its title bar (screenshot of the whole locked screen).
# Dragging its title moves it, the program following the pointer itself; its close button
# closes it and the screen stays locked; the password then unlocks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/skin_lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
e2e_device_db "$dir/UsbConfig.mdb" secret IsStartLock 1 IsValidateUsb 0
e2e_start_varnok "$dir"
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"

open_dialog() {
  e2e_double_click 300 200
  e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
  dialog=$(e2e_window "登陆验证" "$pid")
}
open_dialog
e2e_override_redirect "$dialog" || e2e_fail "the dialog is managed, so below the lock"
skin_title_drawn "$dialog" || e2e_fail "no title bar drawn on the dialog over the lock"
e2e_keep_shot "$(e2e_screenshot skin-logon-over-lock)"

read -r x y _ <<<"$(e2e_geometry "$dialog")"
skin_drag "$dialog" -120 -80
e2e_wait_for 5 "the drag to move the dialog" skin_moved "$dialog" $((x - 120)) $((y - 80)) ||
  e2e_fail "dragged from $x $y to $(e2e_geometry "$dialog")"

read -r x y <<<"$(skin_close_xy "$dialog")"
xdotool mousemove "$x" "$y" click 1
e2e_wait_for 5 "the close button to close the dialog" eval '! e2e_has_window "登陆验证" "$pid"' ||
  e2e_fail "the close button left the dialog up"
e2e_locked "$pid" || e2e_fail "closing the dialog unlocked"

open_dialog
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "the password did not unlock; log: $(log)"
e2e_log "ok"
