#!/usr/bin/env bash
# A watchdog whose X server is gone covers no other. The program is locked with its watchdog;
# then the X server is killed (the program with it), and a new server takes the same display
# number at once. The watchdog ends without covering the new server or starting the program
# on it: nothing grabs its keyboard, and no lock shows there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop
lock_start_locked watchdog

number=${DISPLAY#:}
kill -KILL "$E2E_XVFB_PID" "$pid"
e2e_wait_for 10 "the X server to end" e2e_gone "$E2E_XVFB_PID" || e2e_fail "Xvfb still runs"
e2e_spawn Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset 2>"$E2E_TMP/xvfb-2.log"
e2e_wait_for 10 "the new X server" xdpyinfo || e2e_fail "no new server on $DISPLAY: $(cat "$E2E_TMP/xvfb-2.log")"

e2e_wait_for 20 "the watchdog to end" eval '[ -z "$(lock_watchdogs)" ]' ||
  e2e_fail "the watchdog stays; log: $(log)"
[ -z "$(lock_instances)" ] || e2e_fail "the program was started on the new server; log: $(log)"
[ -z "$(lock_watchdog_cover)" ] || e2e_fail "the watchdog's cover is on the new server"
e2e_start_grab_holder
e2e_log "ok"
