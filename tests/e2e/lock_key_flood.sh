#!/usr/bin/env bash
# A key flood starves nothing: while another client types into the logon dialog over the
# lock without pause (XTEST, as fast as the X server takes it), a new window of another
# client is closed by the guard, and another client's override-redirect window ends below
# the lock and the dialog. Once the flood stops, the dialog takes the password and unlocks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

lock_start_locked
e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
dialog=$(e2e_window "登陆验证" "$pid")
e2e_await_focus "$dialog"

# Until the test ends it, or for 5 minutes.
e2e_spawn "$VARNOK_KEY_FLOOD" 0 300 >"$E2E_TMP/flood.out"
flood=$E2E_PID
flooding() {
  e2e_alive "$flood" || e2e_fail "the flood ended early: $(cat "$E2E_TMP/flood.out")"
}

LC_ALL=C.UTF-8 e2e_spawn xterm -T e2e-foreign -e sleep 600
foreign=$E2E_PID
e2e_wait_for 10 "the guard to close the new window" e2e_gone "$foreign" ||
  e2e_fail "another client's new window stayed open while keys flooded"
flooding

e2e_spawn "$VARNOK_STACK_PROBE" window 0 0 1024 768 >"$E2E_TMP/probe"
e2e_wait_for 10 "the probe window" test -s "$E2E_TMP/probe" || e2e_fail "no probe window"
probe=$(cat "$E2E_TMP/probe")
below() { "$VARNOK_STACK_PROBE" below "$@"; }
e2e_wait_for 10 "the probe below the lock and the dialog" below "$probe" "$lock" "$dialog" ||
  e2e_fail "another client's window stayed above the lock while keys flooded"
flooding

kill -TERM "$flood"
wait "$flood" || true
e2e_log "flood: $(cat "$E2E_TMP/flood.out") (presses, microseconds)"
# The dialog's box holds the flood's first characters: replaced by the password.
e2e_await_focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 10 secret
xdotool key Return
e2e_wait_for 20 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked after the flood; log: $(log)"
e2e_log "ok"
