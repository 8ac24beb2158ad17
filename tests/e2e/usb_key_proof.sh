#!/usr/bin/env bash
# A bound security key proves itself on the locked desktop, with software keys behind the
# testbed's key nodes: the key bound by `varnok-db bind-key`, plugged in, brings up the logon
# dialog; the same IDs on a key without the credential, on the bound key answering later than the proof's time and on
# a key whose signature does not verify bring up nothing, and the event log says why.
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
usb_soft_key_as hidraw1 hidraw3 delay-ms 3000
usb_soft_key_as hidraw1 hidraw4 behaviour bad-signature
# shellcheck disable=SC2046 # the environment's words
usb_start_varnok "$dir" VARNOK_TRACE=1 VARNOK_UDEV_CONTROL="$0" $(usb_soft_key_env)
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to finish" e2e_ready "$dir" || e2e_fail "not ready; log: $(log)"
e2e_wait_for 10 "the lock at start" e2e_locked "$pid" || e2e_fail "not locked at start; log: $(log)"

# Each refusal is logged once the key has answered (or its time is over), and no dialog
# comes up before or after: the event log line is what proves the key was asked at all.
for case in "hidraw2:the key does not hold the bound credential" \
  "hidraw3:no answer within 1500 ms" "hidraw4:the signature does not verify"; do
  node=${case%%:*} why=${case#*:}
  usb_plug_key "$node" 0781 5567 4C530001
  e2e_wait_for 10 "the refusal of $node" grep -qF "USB key $id not proven: $why" "$dir/varnok.log" ||
    e2e_fail "$node: no refusal logged; log: $(log)"
  e2e_never 1 "a logon dialog" usb_logon_shown "$pid" || e2e_fail "$node brought up the logon dialog"
  e2e_locked "$pid" || e2e_fail "$node changed the lock"
  usb_unplug
done

usb_plug_key hidraw1 0781 5567 4C530001
e2e_wait_for 10 "the logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "the bound key brought up no logon dialog; log: $(log)"
e2e_locked "$pid" || e2e_fail "the screen did not stay locked under the logon dialog"
[ "$(grep -c "not proven" "$dir/varnok.log")" = 3 ] || e2e_fail "the bound key was refused; log: $(log)"
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
