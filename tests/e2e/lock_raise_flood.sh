#!/usr/bin/env bash
# Another client that raises its full-screen override-redirect window every millisecond
# never shows above the lock: the share of the time any of it is visible, as the X server
# reports its visibility, stays near nothing over the lock window alone, over the logon
# dialog, and while another client types into the dialog without pause. A window another
# client puts into the Composite overlay window, where the lock's windows are, ends below
# the lock and the dialog. The dialog still takes the password.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

# shown_under_flood WHAT: 3 s of raises every ms; fails when the window was visible for 5 %
# of the time or more (a lock that raises itself back loses to most raises: 75 % and more).
shown_under_flood() {
  local visible share
  visible=$("$VARNOK_STACK_PROBE" visible 3 1) || e2e_fail "$1: the probe failed"
  share=$(awk '{print $2}' <<<"$visible")
  e2e_log "$1: flooding window shown $share % of the time"
  awk -v s="$share" 'BEGIN {exit !(s < 5)}' || e2e_fail "$1: the flooding window showed $share % of the time"
}

lock_start_locked
shown_under_flood "over the lock window"

e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
dialog=$(e2e_window "登陆验证" "$pid")
e2e_await_focus "$dialog"
shown_under_flood "over the logon dialog"

e2e_spawn "$VARNOK_KEY_FLOOD" 0 300 >"$E2E_TMP/flood.out"
flood=$E2E_PID
shown_under_flood "over the dialog under a key flood"
e2e_alive "$flood" || e2e_fail "the key flood ended early: $(cat "$E2E_TMP/flood.out")"
kill -TERM "$flood"
wait "$flood" || true

# Any client may take the overlay window and make a window in it.
e2e_spawn "$VARNOK_STACK_PROBE" overlay-window 0 0 1024 768 >"$E2E_TMP/probe"
e2e_wait_for 10 "the window in the overlay" test -s "$E2E_TMP/probe" || e2e_fail "no window in the overlay"
probe=$(cat "$E2E_TMP/probe")
below() { "$VARNOK_STACK_PROBE" below "$@"; }
e2e_wait_for 10 "the window in the overlay below the lock and the dialog" below "$probe" "$lock" "$dialog" ||
  e2e_fail "another client's window in the overlay stayed above the lock"
below "$lock" "$dialog" || e2e_fail "the dialog went below the lock"
kill "$E2E_PID"

e2e_await_focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 10 secret
xdotool key Return
e2e_wait_for 20 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_log "ok"
