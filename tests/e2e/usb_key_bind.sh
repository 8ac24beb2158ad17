#!/usr/bin/env bash
# A security key bound from the device list, and proven once the screen is locked: a
# software key behind the testbed's key node is plugged in while the list is open; "添加(&A)"
# stores it and makes a credential on it (the software key needs no touch), and the binding
# is stored beside its ID. Pulled out, it locks the screen; plugged in again, it proves itself
# with that credential and brings up the logon dialog.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/usb_lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
db="$dir/UsbConfig.mdb"
id='USB\VID_0781&PID_5567\4C530001'
e2e_device_db "$db" secret IsValidateUsb 1 IsExitLock 1
usb_soft_keys "$dir/keys"
usb_soft_key_new hidraw1
# shellcheck disable=SC2046 # the environment's words
usb_start_varnok "$dir" VARNOK_TRACE=1 VARNOK_UDEV_CONTROL="$0" $(usb_soft_key_env)
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
e2e_wait_for 10 "the tray icon" e2e_tray_docked "$pid" || e2e_fail "no tray icon; log: $(log)"

usb_open_device_list "$pid" secret "$dir/varnok.log"
win=$USB_LIST_WINDOW
usb_plug_listed usb_plug_key hidraw1 0781 5567 4C530001

e2e_click_control "$win" 1320 2520 855 375 # cmdOK
# The binding starts once the box that says the list is stored has gone, and its own box has
# the same caption: that one is waited for by its trace line.
added='msgbox frmAddUsb 0 "成功" "添加成功！！"'
e2e_wait_for 10 "the box: $added" eval '[ "$(e2e_boxes "$dir/varnok.log" "$added")" = 1 ]' ||
  e2e_fail "no box $added; log: $(log)"
e2e_wait_for 10 "its window" e2e_has_window "成功" "$pid" || e2e_fail "no window 成功"
e2e_key "$(e2e_window "成功" "$pid")" Return
e2e_box_ok "$pid" "$dir/varnok.log" 1 'msgbox frmAddUsb 0 "成功" "USB密钥绑定成功！！"'
bindings=$(e2e_db bindings "$db")
[[ $bindings == "UsbKeyBinding \"$id\" "* ]] || e2e_fail "no binding stored: $bindings"
# The credential stored is the one the key made.
credential=$(awk '{print $3}' <<<"$bindings")
grep -qi "^credential varnok $credential " "$dir/keys/hidraw1" ||
  e2e_fail "the binding's credential $credential is not the key's: $(cat "$dir/keys/hidraw1")"

e2e_click_control "$win" 3240 2520 855 375 # cmdExit
e2e_wait_for 10 "the device list to close" eval '! e2e_has_window "Usb设置" "$pid"' ||
  e2e_fail "the device list stayed"
usb_unplug
e2e_wait_for 10 "the lock on pulling the key out" e2e_locked "$pid" ||
  e2e_fail "pulling the bound key out did not lock; log: $(log)"
usb_plug_key hidraw1 0781 5567 4C530001
e2e_wait_for 10 "the logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "the key bound in the device list brought up no logon dialog; log: $(log)"
e2e_locked "$pid" || e2e_fail "the screen did not stay locked under the logon dialog"
! grep -q "not proven" "$dir/varnok.log" || e2e_fail "the bound key was refused; log: $(log)"
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
