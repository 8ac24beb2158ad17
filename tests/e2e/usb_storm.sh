#!/usr/bin/env bash
# A storm of USB events on the locked screen, with USB checking and locking on pull-out on:
# 10 000 plug, change and unplug uevents of a device that is not registered, in a burst. The
# program must live through it, stay locked without a logon dialog (the last event pulled
# that device out), give back the memory the storm took, and afterwards still open the logon
# dialog when the registered key is plugged in.
source "$(dirname "$0")/usb_storm_lib.sh"
events=${1:-10000}
storm_start app
pid=$E2E_PID idle=$STORM_IDLE_KB

storm_send "$events"
# The events are handled in order: once the program is idle again, all of them are.
e2e_wait_for 30 "the program to go idle" eval \
  '[ "$(awk "{print \$3}" /proc/$pid/stat)" = S ] && sleep 0.5 && [ "$(awk "{print \$3}" /proc/$pid/stat)" = S ]' ||
  e2e_fail "the program is still busy after the storm"
e2e_alive "$pid" || e2e_fail "the program ended in the storm; log: $(cat "$USB_LOG")"
after=$(storm_kb "$pid" VmRSS)
peak=$(storm_kb "$pid" VmHWM)
e2e_log "$STORM_SENT events: idle ${idle} kB, peak ${peak} kB, after ${after} kB"

e2e_locked "$pid" || e2e_fail "the storm unlocked the screen"
! usb_logon_shown "$pid" || e2e_fail "a device that is not registered opened the logon dialog"
# The allocator may keep a little for later; the storm's own data must not stay behind.
((after - idle < 4096)) || e2e_fail "memory did not come back: ${idle} kB before, ${after} kB after"

usb_plug 0781 5567 4C530001
e2e_wait_for 10 "the logon dialog" usb_logon_shown "$pid" || e2e_fail "no logon dialog after the storm; log: $(cat "$USB_LOG")"
e2e_locked "$pid" || e2e_fail "the screen did not stay locked under the logon dialog"
usb_type_password "$pid" key4711
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "not unlocked after the storm; log: $(cat "$USB_LOG")"
e2e_log "ok"
