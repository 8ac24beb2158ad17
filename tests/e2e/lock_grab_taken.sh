#!/usr/bin/env bash
# Grabs taken by others. Another client holds the keyboard and the pointer when the lock
# comes, as an open menu does: the lock window covers the screen all the same, the program
# keeps trying, says in the event log that it has not got them after a second, and takes them
# the moment they are free; it never counts the screen as covered before it has them. And a
# pop-up menu of the program's own (the password box's) takes the grabs over and lets them go
# as it closes: the program takes them back.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

holder_bin=$(e2e_grab_holder_bin)
e2e_start_grab_holder
holder=$E2E_HOLDER_PID

dir=$(e2e_app_dir app)
e2e_db init "$dir/UsbConfig.mdb" >/dev/null
e2e_db set "$dir/UsbConfig.mdb" IsStartLock 1 >/dev/null
e2e_db set "$dir/UsbConfig.mdb" IsValidateUsb 0 >/dev/null
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_1234&PID_5678\0001' >/dev/null
# VARNOK_TRACE also copies the event log to stderr.
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log="$dir/varnok.log"

e2e_wait_for 20 "the lock window" e2e_locked "$pid" || e2e_fail "not locked; log: $(cat "$log")"
e2e_wait_for 10 "the failure in the event log" \
  grep -q 'lock: keyboard or pointer not grabbed for 1 s (another client holds a grab); still trying' \
  "$log" || e2e_fail "no failure logged; log: $(cat "$log")"
! grep -q '^lock covered' "$log" || e2e_fail "claimed the grab while another client held it"
e2e_keep_shot "$(e2e_screenshot lock-grab-taken)"

kill "$holder"
e2e_wait_for 10 "the grab once free" grep -q '^lock covered' "$log" ||
  e2e_fail "no grab after the other client let go; log: $(cat "$log")"
grep -q 'lock: keyboard and pointer grabbed after [0-9]* ms' "$log" || e2e_fail "no late success logged"
e2e_locked "$pid" || e2e_fail "no longer locked"

# Another client can take neither while the lock holds them.
grabs_held() {
  local out
  out=$(timeout 2 "$holder_bin" 2>&1 || true)
  [[ $out == *"cannot grab the keyboard the pointer"* ]]
}
grabs_held || e2e_fail "another client could grab: $(timeout 2 "$holder_bin" 2>&1)"

# The password box's context menu, opened and closed with Esc.
e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog"
read -r X Y _ <<<"$(e2e_geometry "$(e2e_window "登陆验证" "$pid")")"
# textPwd: 1920, 1020 twips from the client area's corner, 15 twips a pixel.
xdotool mousemove $((X + 128 + 20)) $((Y + 68 + 8)) click 3
menu_shown() { [ "$(e2e_visible_windows "$pid" | wc -l)" -ge 3 ]; } # lock, dialog, menu
e2e_wait_for 5 "the context menu" menu_shown || e2e_fail "no context menu"
e2e_keep_shot "$(e2e_screenshot lock-grab-context-menu)"
xdotool key Escape
e2e_wait_for 5 "the grabs back after the menu" grabs_held ||
  e2e_fail "the menu took the grabs away: $(timeout 2 "$holder_bin" 2>&1)"
e2e_has_window "登陆验证" "$pid" || e2e_fail "Esc closed the dialog, not the menu"
e2e_log "ok"
