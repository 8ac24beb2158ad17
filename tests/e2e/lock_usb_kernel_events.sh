#!/usr/bin/env bash
# The USB key without udevd: no udevd control socket, so the watcher reads the kernel's own
# uevents (umockdev emulates those as well); the registered key still brings up the logon
# dialog over the lock, and the password unlocks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/usb_lib.sh"
e2e_init
e2e_start_desktop

usb_start_locked VARNOK_UDEV_CONTROL="$E2E_TMP/no-udevd/control"
log() { cat "$dir/varnok.log"; }
usb_plug 0781 5567 4C530001
e2e_wait_for 10 "the logon dialog" usb_logon_shown "$pid" || e2e_fail "no logon dialog; log: $(log)"
e2e_keep_shot "$(e2e_screenshot usb-kernel-logon)"
usb_type_password "$pid" key4711
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "not unlocked; log: $(log)"
e2e_log "ok"
