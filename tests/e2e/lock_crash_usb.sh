#!/usr/bin/env bash
# A crash never unlocks, with the USB key: the program runs locked inside the USB testbed and
# is killed with SIGKILL. The instance the watchdog starts again comes back locked, sees the
# testbed's emulated devices (it inherits their environment through the watchdog), and the
# registered key plugged in brings up its logon dialog, whose password unlocks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/usb_lib.sh"
e2e_init
e2e_start_desktop

# usb-testbed ends with the program it started, and umockdev removes the emulated sysfs on the
# way out: a new instance would find no USB event source and stop at its "cannot watch USB
# devices" box. A machine's USB outlives a crash, so here the testbed starts a shell that
# starts the program and stays when it dies.
testbed="$E2E_TMP/testbed-outliving"
cat >"$testbed" <<SH
#!/bin/sh
exec "$VARNOK_USB_TESTBED" sh -c '"\$0" & wait; exec sleep 3600' "\$@"
SH
chmod +x "$testbed"

dir=$(e2e_app_dir app)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
usb_key_db "$dir/UsbConfig.mdb" key4711
# udevd's monitor, as on a desktop where udevd runs (this script stands in for its control
# socket).
VARNOK_USB_TESTBED=$testbed usb_start_varnok "$dir" VARNOK_TRACE=1 VARNOK_UDEV_CONTROL="$0"
log() { cat "$dir/varnok.log"; }
# Programs the watchdog starts are not this script's children: stopped by name at the end.
instances() { e2e_instances "$dir/varnok"; }
watchdogs() { pgrep -f "^$dir/varnok-watchdog" || true; }
e2e_before_cleanup 'kill $(instances) $(watchdogs) 2>/dev/null || true'
e2e_wait_for 10 "the program" eval '[ -n "$(instances)" ]' || e2e_fail "not started; log: $(log)"
pid=$(instances)
e2e_wait_for 20 "the lock at start" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 5 "the watchdog" eval '[ -n "$(watchdogs)" ]' || e2e_fail "no watchdog runs"
# umockdev's folder, as the program sees it.
emulated() { tr '\0' '\n' <"/proc/$1/environ" | grep '^UMOCKDEV_DIR='; }
devices=$(emulated "$pid")

kill -KILL "$pid"
e2e_wait_for 5 "the program to die" e2e_gone "$pid" || e2e_fail "still alive"
e2e_wait_for 10 "a new instance" eval '[ -n "$(instances)" ]' || e2e_fail "nothing started; log: $(log)"
pid=$(instances)
e2e_wait_for 10 "the new instance's lock" e2e_locked "$pid" || e2e_fail "not locked again; log: $(log)"
e2e_wait_for 10 "the hand-over" eval '[ -z "$(e2e_window varnok-watchdog)" ]' ||
  e2e_fail "the watchdog's cover stays; log: $(log)"
[ "$(emulated "$pid")" = "$devices" ] || e2e_fail "the new instance has $(emulated "$pid"), not $devices"

usb_plug 0781 5567 4C530001
e2e_wait_for 10 "the new instance's logon dialog" usb_logon_shown "$pid" ||
  e2e_fail "the key brought up no dialog; log: $(log)"
e2e_locked "$pid" || e2e_fail "the screen did not stay locked under the logon dialog"
e2e_keep_shot "$(e2e_screenshot crash-usb-logon)"
usb_type_password "$pid" key4711
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "not unlocked; log: $(log)"
e2e_wait_for 5 "the watchdog to end" eval '[ -z "$(watchdogs)" ]' || e2e_fail "the watchdog stays"
e2e_log "ok"
