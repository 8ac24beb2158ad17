#!/usr/bin/env bash
# The settings window and the device list wear the drawn frame on a real desktop: no frame of
# the window manager's, out of the task list, the title bar with the icon, the caption and the
# buttons (screenshots, with the logon dialog on the way to the device list). Dragging the
# title moves the window; a double-click on it fills the work area (the panel stays free)
# and another gives the window its size back. The close button and Alt+F4 hide the settings
# window (the program runs on) and close the device list.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/skin_lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
e2e_device_db "$dir/UsbConfig.mdb" secret
log() { cat "$dir/varnok.log"; }

# Starts the program with the settings window shown; sets pid and win.
show_settings() {
  e2e_start_varnok "$dir" VARNOK_SHOW_MAIN=1
  pid=$E2E_PID
  e2e_settings_logon "$pid" secret
  e2e_wait_for 20 "the settings window" e2e_has_window "Varnok V1.02" "$pid" ||
    e2e_fail "no settings window: $(log)"
  win=$(e2e_window "Varnok V1.02" "$pid")
  e2e_wait_for 10 "the start to finish" e2e_ready "$dir"
}
hidden() { [ -z "$(e2e_visible_windows "$pid")" ]; }
stop() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

show_settings
e2e_override_redirect "$win" && e2e_fail "the settings window is out of the window manager's hands"
e2e_skips_task_list "$win" || e2e_fail "settings window lacks SKIP_TASKBAR/SKIP_PAGER"
e2e_keep_shot "$(e2e_window_shot "$win" skin-settings-window)"
skin_title_checks "$win"
read -r x y <<<"$(skin_close_xy "$win")"
xdotool mousemove "$x" "$y" click 1
e2e_wait_for 10 "the close button to hide the window" hidden || e2e_fail "the close button left it up: $(e2e_describe_windows "$pid")"
e2e_alive "$pid" || e2e_fail "the close button ended the program"
stop
show_settings
e2e_key "$win" alt+F4
e2e_wait_for 10 "Alt+F4 to hide the window" hidden || e2e_fail "Alt+F4 left it up: $(e2e_describe_windows "$pid")"
e2e_alive "$pid" || e2e_fail "Alt+F4 ended the program"

# The device list, from the tray menu and the password, twice.
open_device_list() {
  e2e_tray_menu_key "$pid" a
  e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no logon dialog"
  logon=$(e2e_window "登陆验证" "$pid")
  skin_title_drawn "$logon" || e2e_fail "no title bar drawn on the logon dialog"
  [ "${1:-}" = shot ] && e2e_keep_shot "$(e2e_window_shot "$logon" skin-logon-dialog)"
  e2e_type_password "$pid" secret
  e2e_wait_for 10 "the device list" e2e_has_window "Usb设置" "$pid" || e2e_fail "no device list"
  list=$(e2e_window "Usb设置" "$pid")
}
open_device_list shot
e2e_keep_shot "$(e2e_window_shot "$list" skin-device-list)"
skin_title_checks "$list"
read -r x y <<<"$(skin_close_xy "$list")"
xdotool mousemove "$x" "$y" click 1
e2e_wait_for 10 "the close button to close the list" hidden || e2e_fail "the close button left it up: $(e2e_describe_windows "$pid")"
open_device_list
e2e_key "$list" alt+F4
e2e_wait_for 10 "Alt+F4 to close the list" hidden || e2e_fail "Alt+F4 left it up: $(e2e_describe_windows "$pid")"
e2e_alive "$pid" || e2e_fail "closing the device list ended the program"
e2e_log "ok"
