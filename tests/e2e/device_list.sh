#!/usr/bin/env bash
# The device list on a real desktop with emulated USB devices: the tray menu's device entry
# and the password open "Usb设置"; each device plugged in adds its line (one with a quote
# in its serial, one without a serial, named by its port); "添加(&A)" stores every line
# beside the device already registered. "删除(&D)" on the quoted one removes that row and
# no other: the ID reaches the database as data, never as SQL. The screenshot shows the
# list with its lines.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/usb_lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
db="$dir/UsbConfig.mdb"
e2e_device_db "$db" secret
usb_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
e2e_wait_for 10 "the tray icon" e2e_tray_docked "$pid" || e2e_fail "no tray icon; log: $(log)"
devices() { e2e_db show "$db" | sed -n 's/^UsbDeviceID "\(.*\)"$/\1/p'; }

usb_open_device_list "$pid" secret "$dir/varnok.log"
win=$USB_LIST_WINDOW
usb_plug_listed usb_plug 0781 5567 "KEY'0002"
usb_plug_listed usb_plug 0781 5567
quoted="USB\\VID_0781&PID_5567\\KEY'0002" by_port="USB\\VID_0781&PID_5567\\1&2"
e2e_keep_shot "$(e2e_window_shot "$win" device-list)"

e2e_click_control "$win" 1320 2520 855 375 # cmdOK
e2e_box_ok "$pid" "$dir/varnok.log" 1 'msgbox frmAddUsb 0 "成功" "添加成功！！"'
want=$(printf '%s\n' 'USB\VID_1234&PID_5678\0001' "$quoted" "$by_port")
[ "$(devices)" = "$want" ] || e2e_fail "stored devices: $(devices)"

# The first line, the quoted ID: selected, then deleted.
e2e_click_control "$win" 360 1080 3735 240
e2e_click_control "$win" 2280 2520 855 375 # cmdDel
e2e_box_ok "$pid" "$dir/varnok.log" 1 'msgbox frmAddUsb 0 "成功" "删除成功！！"'
want=$(printf '%s\n' 'USB\VID_1234&PID_5678\0001' "$by_port")
[ "$(devices)" = "$want" ] || e2e_fail "after deleting $quoted: $(devices)"
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
