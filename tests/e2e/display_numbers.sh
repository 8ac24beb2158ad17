#!/usr/bin/env bash
# Each X server of the tests gets a display number no earlier one had, so a process an earlier
# run left behind that connects again to its old display (as a crash watchdog does) never
# meets a later server there. Two desktops one after the other, the first one's server ended
# before the second starts: the second is on another number, and nothing answers on the first.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_bare_desktop
first=$DISPLAY
kill "$E2E_XVFB_PID"
e2e_wait_for 10 "the first server to end" e2e_gone "$E2E_XVFB_PID" || e2e_fail "Xvfb still runs"
e2e_start_bare_desktop
[ "$DISPLAY" != "$first" ] || e2e_fail "the second server took the first one's display $first"
! DISPLAY=$first xdpyinfo >/dev/null 2>&1 || e2e_fail "a server answers on the first one's display $first"
e2e_log "ok: $first, then $DISPLAY"
