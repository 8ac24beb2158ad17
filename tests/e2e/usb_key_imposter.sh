#!/usr/bin/env bash
# A bound key's IDs announced by a device with no security key under it (a board that copies
# vendor, product and serial), or by one with a key of its own that does not hold the
# credential, open nothing on the locked desktop; with both boards left plugged in, the bound
# key plugged in beside them still proves itself, through its own node, and brings up the
# logon dialog. A registered device that was never bound opens the logon dialog at once, as
# before.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/usb_lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
id='USB\VID_0781&PID_5567\4C530001'
usb_key_db "$dir/UsbConfig.mdb" key4711
usb_soft_keys "$dir/keys"
usb_bind_soft_key "$dir/UsbConfig.mdb" "$id" hidraw1 0781 5567 4C530001
usb_soft_key_new hidraw2
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_0781&PID_5567\4C530003' >/dev/null
# shellcheck disable=SC2046 # the environment's words
usb_start_varnok "$dir" VARNOK_TRACE=1 VARNOK_UDEV_CONTROL="$0" $(usb_soft_key_env)
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to finish" e2e_ready "$dir" || e2e_fail "not ready; log: $(log)"
e2e_wait_for 10 "the lock at start" e2e_locked "$pid" || e2e_fail "not locked at start"

# The proof of a missing key fails once its node has been waited for (half a second); two
# seconds without a dialog are a clear no.
usb_plug 0781 5567 4C530001
e2e_never 2 "a logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "the bound key's IDs without the key brought up the logon dialog"
e2e_locked "$pid" || e2e_fail "the imposter changed the lock"

# A board whose own key is asked, and refused; it stays plugged in like the first one.
usb_plug_key hidraw2 0781 5567 4C530001
e2e_wait_for 10 "the board's refusal" \
  grep -qF "USB key $id not proven: the key does not hold the bound credential" "$dir/varnok.log" ||
  e2e_fail "the board's key was not refused; log: $(log)"
e2e_never 1 "a logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "a board with a key of its own brought up the logon dialog"

usb_plug_key hidraw1 0781 5567 4C530001
e2e_wait_for 10 "the logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "the bound key beside the boards brought up no logon dialog; log: $(log)"
e2e_locked "$pid" || e2e_fail "the screen did not stay locked under the logon dialog"
[ "$(grep -c "not proven" "$dir/varnok.log")" = 2 ] ||
  e2e_fail "the bound key was refused; log: $(log)"

e2e_key "$(e2e_window "登陆验证" "$pid")" Escape
e2e_wait_for 10 "the logon dialog to go" eval '! usb_logon_shown "$pid"' ||
  e2e_fail "the logon dialog stayed"
usb_plug 0781 5567 4C530003
e2e_wait_for 10 "the logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "an unbound registered device brought up no logon dialog; log: $(log)"
e2e_locked "$pid" || e2e_fail "the screen did not stay locked under the logon dialog"
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
