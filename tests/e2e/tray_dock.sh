#!/usr/bin/env bash
# The tray icon docks in the panel's notification area, also when the panel comes after the
# program, and again when the panel is restarted. It carries the program's own picture.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_bare_desktop

dir=$(e2e_app_dir app)
e2e_db init "$dir/UsbConfig.mdb" >/dev/null
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_1234&PID_5678\0001' >/dev/null
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
e2e_tray_docked "$pid" && e2e_fail "docked without a panel"

e2e_start_panel
e2e_wait_for 10 "the icon in the panel that came later" e2e_tray_docked "$pid" ||
  e2e_fail "the icon did not dock; log: $(log)"
icon=$(e2e_tray_icon "$pid")
xwininfo -id "$icon" | grep -q 'Map State: IsViewable' || e2e_fail "the docked icon is not shown"
# The picture: the padlock's gold body, left of the plug.
eval "$(xdotool getwindowgeometry --shell "$icon")"
shot=$(e2e_screenshot tray-docked)
e2e_keep_shot "$shot"
gold=$(convert "$shot" -crop "2x2+$((X + WIDTH / 4 - 1))+$((Y + HEIGHT * 3 / 4 - 1))" -resize 1x1 \
  -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
read -r r g b <<<"$gold"
((r > 150 && g > 90 && b < 90)) || e2e_fail "no padlock in the tray, colour there: $gold"

# A panel restarted: the icon docks in the new one.
kill "$E2E_PANEL_PID"
wait "$E2E_PANEL_PID" 2>/dev/null || true
e2e_wait_for 10 "the panel to go" eval '! xdotool search --class tint2'
e2e_start_panel
e2e_wait_for 10 "the icon in the new panel" e2e_tray_docked "$pid" ||
  e2e_fail "the icon did not dock again; log: $(log)"
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
