#!/usr/bin/env bash
# The USB key on the desktop, with emulated devices: the program starts locked with USB
# checking on; a device that is not registered brings up nothing; the registered one brings
# up the logon dialog over the still locked screen; the password unlocks; pulling the key
# out locks again.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/usb_lib.sh"
e2e_init
e2e_start_desktop

# udevd's monitor, as on a desktop where udevd runs (this script stands in for its control
# socket); lock_usb_kernel_events.sh has the kernel's own source.
usb_start_locked VARNOK_UDEV_CONTROL="$0"
log() { cat "$dir/varnok.log"; }
e2e_keep_shot "$(e2e_screenshot usb-key-1-locked)"

# Another serial of the same model is another device. The registered key answers within
# milliseconds (bench/usb_plugin.sh), so two seconds without a dialog are a clear no.
usb_plug 0781 5567 4C530002
e2e_never 2 "a logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "an unregistered device brought up the logon dialog"
e2e_locked "$pid" || e2e_fail "an unregistered device changed the lock"

usb_plug 0781 5567 4C530001
key=$USB_PORT
e2e_wait_for 10 "the logon dialog" usb_logon_shown "$pid" || e2e_fail "no logon dialog; log: $(log)"
e2e_locked "$pid" || e2e_fail "the screen did not stay locked under the logon dialog"
e2e_keep_shot "$(e2e_screenshot usb-key-2-logon)"

usb_type_password "$pid" key4711
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "not unlocked by the password; log: $(log)"
! usb_logon_shown "$pid" || e2e_fail "the logon dialog stayed up"
e2e_keep_shot "$(e2e_screenshot usb-key-3-unlocked)"

usb_unplug "$key"
e2e_wait_for 10 "the lock on pulling the key out" e2e_locked "$pid" ||
  e2e_fail "pulling the key out did not lock; log: $(log)"
e2e_keep_shot "$(e2e_screenshot usb-key-4-relocked)"
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
