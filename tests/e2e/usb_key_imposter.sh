#!/usr/bin/env bash
# A bound key's IDs announced by a device with no security key under it (a board that copies
# vendor, product and serial) open nothing on the locked desktop; a registered device that
# was never bound still opens the logon dialog at once, as before.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/usb_lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
usb_key_db "$dir/UsbConfig.mdb" key4711
e2e_db bind "$dir/UsbConfig.mdb" 'USB\VID_0781&PID_5567\4C530001' 0A0B0C \
  "04$(printf '11%.0s' $(seq 64))" >/dev/null || e2e_fail "the key could not be bound"
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_0781&PID_5567\4C530003' >/dev/null
usb_start_varnok "$dir" VARNOK_TRACE=1 VARNOK_UDEV_CONTROL="$0"
pid=$E2E_PID
e2e_wait_for 20 "the start to finish" e2e_ready "$dir" || e2e_fail "not ready; log: $(cat "$dir/varnok.log")"
e2e_wait_for 10 "the lock at start" e2e_locked "$pid" || e2e_fail "not locked at start"

# The proof of a missing key fails once its node has been waited for (half a second); two
# seconds without a dialog are a clear no.
usb_plug 0781 5567 4C530001
e2e_never 2 "a logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "the bound key's IDs without the key brought up the logon dialog"
e2e_locked "$pid" || e2e_fail "the imposter changed the lock"

usb_plug 0781 5567 4C530003
e2e_wait_for 10 "the logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "an unbound registered device brought up no logon dialog; log: $(cat "$dir/varnok.log")"
e2e_locked "$pid" || e2e_fail "the screen did not stay locked under the logon dialog"
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
