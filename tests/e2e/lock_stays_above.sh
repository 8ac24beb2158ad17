#!/usr/bin/env bash
# Nothing of another client shows above the lock: an override-redirect window (as a
# notification is) mapped while locked ends below the lock window, and below the logon
# dialog too while that is up; a managed window raised by its program stays below; a panel
# that appears while locked is hidden and comes back at the unlock, with the one hidden at
# the lock.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop
e2e_start_victim

lock_start_locked

# below WINDOW ABOVE...: WINDOW (or its frame) lies below each of the others, now and a
# moment later (a window manager may answer a raise late).
below() { "$VARNOK_STACK_PROBE" below "$@"; }
stays_below() {
  e2e_wait_for 5 "$1 below ${*:2}" below "$@" || return 1
  sleep 0.3
  below "$@"
}
# probe_window X Y W H: another client's red override-redirect window there; its id in
# probe, the process in E2E_PID.
probe_window() {
  local out="$E2E_TMP/probe.$RANDOM"
  e2e_spawn "$VARNOK_STACK_PROBE" window "$@" >"$out"
  e2e_wait_for 5 "the probe window" test -s "$out" || e2e_fail "no probe window"
  probe=$(cat "$out")
}

probe_window 100 100 400 300
stays_below "$probe" "$lock" || e2e_fail "the override-redirect window stayed above the lock"
# The red window must not be in the picture: only the desktop as it was at the lock.
e2e_keep_shot "$(e2e_screenshot stays-above-1-notification)"
kill "$E2E_PID"

xdotool windowraise "$victim"
stays_below "$victim" "$lock" || e2e_fail "the raised xterm went above the lock"

# A panel that appears while locked is hidden at once.
out="$E2E_TMP/dock"
e2e_spawn "$VARNOK_STACK_PROBE" dock 40 >"$out"
e2e_wait_for 5 "the late panel" test -s "$out" || e2e_fail "no late panel"
dock=$(cat "$out")
unmapped() { xwininfo -id "$1" | grep -q 'Map State: IsUnMapped'; }
e2e_wait_for 5 "the late panel hidden" unmapped "$dock" || e2e_fail "the late panel shows while locked"

# With the logon dialog up, a new override-redirect window ends below the lock and the dialog.
e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
dialog=$(e2e_window "登陆验证" "$pid")
probe_window 0 0 1024 768
stays_below "$probe" "$lock" "$dialog" || e2e_fail "the full-screen window stayed above the dialog"
below "$lock" "$dialog" || e2e_fail "the dialog went below the lock"
e2e_keep_shot "$(e2e_screenshot stays-above-2-logon)"
xdotool windowraise "$victim"
stays_below "$victim" "$lock" "$dialog" || e2e_fail "the raised xterm went above the dialog"

# The unlock shows the panel hidden at the lock and the late one.
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_wait_for 5 "the late panel back" eval '! unmapped "$dock"' || e2e_fail "the late panel stayed hidden"
e2e_log "ok"
