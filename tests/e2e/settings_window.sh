#!/usr/bin/env bash
# The settings window as the developer aid VARNOK_SHOW_MAIN=1 shows it (after the logon
# dialog, as the tray's double-click does; the password is empty here): caption, client
# size from twips at the screen's dots per inch, out of the task list; the screenshot is
# for looking at the controls' layout. Esc (the exit button) and the frame's close (Alt+F4)
# only hide it: the program runs on.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
e2e_db init "$dir/UsbConfig.mdb" >/dev/null
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_1234&PID_5678\0001' >/dev/null

# Starts the program with the settings window shown; sets pid and win.
show_settings() {
  e2e_start_varnok "$dir" VARNOK_SHOW_MAIN=1
  pid=$E2E_PID
  e2e_settings_logon "$pid" ""
  e2e_wait_for 20 "the settings window" e2e_has_window "Varnok V1.02" "$pid" ||
    e2e_fail "no settings window: $(cat "$dir/varnok.log")"
  win=$(e2e_window "Varnok V1.02" "$pid")
  e2e_wait_for 10 "the start to finish" e2e_ready "$dir"
}
hidden() { [ -z "$(e2e_visible_windows "$pid")" ]; }

show_settings
# 4830 x 3555 twips at 15 twips per pixel (Xvfb, 96 dpi).
size=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = 322x237 ] || e2e_fail "client area is $size"
e2e_skips_task_list "$win" || e2e_fail "settings window lacks SKIP_TASKBAR/SKIP_PAGER"
e2e_keep_shot "$(e2e_screenshot settings-window)"

for key in Escape alt+F4; do
  e2e_key "$win" "$key"
  e2e_wait_for 10 "$key to hide the window" hidden || e2e_fail "$key left the window up: $(e2e_describe_windows "$pid")"
  e2e_alive "$pid" || e2e_fail "$key ended the program"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [ "$key" = Escape ] && show_settings
done
e2e_log "ok"
