#!/usr/bin/env bash
# Another client that raises its full-screen override-redirect window every millisecond
# never shows above the lock: the share of the time any of it is visible, as the X server
# reports its visibility, stays near nothing over the lock window alone, over the logon
# dialog, and while another client types into the dialog without pause. A window another
# client puts into the Composite overlay window, where the lock's windows are, and raises
# there every millisecond shows for under 1 % of the time over the lock and over the dialog,
# and ends hidden or below them. The dialog still takes the password.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

# shown_under_flood WHAT: 3 s of raises every ms; fails when the window was visible for 5 %
# of the time or more (a lock that raises itself back loses to most raises: 75 % and more).
# shown_under_flood WHAT [LIMIT [overlay-visible [X Y W H]]]: the same, by default with a
# window of the root's.
shown_under_flood() {
  local visible share what=$1 limit=${2:-5}
  shift $(($# < 2 ? $# : 2))
  visible=$("$VARNOK_STACK_PROBE" "${1:-visible}" 3 1 "${@:2}") || e2e_fail "$what: the probe failed"
  share=$(awk '{print $2}' <<<"$visible")
  e2e_log "$what: flooding window shown $share % of the time ($visible)"
  awk -v s="$share" -v l="$limit" 'BEGIN {exit !(s < l)}' ||
    e2e_fail "$what: the flooding window showed $share % of the time"
}

# The program has handled what came before (its trace stops growing): a flood's last raises
# still queued for it would delay its answer to the next one.
program_idle() {
  local size
  size=$(stat -c %s "$dir/varnok.log")
  [ "$size" = "${last_size:-}" ] && return 0
  last_size=$size
  sleep 0.2
  return 1
}

lock_start_locked
shown_under_flood "over the lock window"

e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
dialog=$(e2e_window "登陆验证" "$pid")
e2e_await_focus "$dialog"
shown_under_flood "over the logon dialog"

# Any client may take the overlay window and make a window in it.
e2e_spawn "$VARNOK_STACK_PROBE" overlay-window 0 0 1024 768 >"$E2E_TMP/probe"
e2e_wait_for 10 "the window in the overlay" test -s "$E2E_TMP/probe" || e2e_fail "no window in the overlay"
probe=$(cat "$E2E_TMP/probe")
below() { "$VARNOK_STACK_PROBE" below "$@"; }
hidden_or_below() {
  ! e2e_overlay_windows | cut -f1 | grep -qx "$probe" || below "$probe" "$lock" "$dialog"
}
e2e_wait_for 10 "the window in the overlay hidden or below the lock and the dialog" hidden_or_below ||
  e2e_fail "another client's window in the overlay stayed above the lock"
below "$lock" "$dialog" || e2e_fail "the dialog went below the lock"
kill "$E2E_PID"

# Raised there every ms: over the whole screen (the lock window), then in the dialog's own
# area (there it shows only when it is above the dialog).
e2e_wait_for 10 "the program idle" program_idle || true
shown_under_flood "in the overlay, over the lock window" 1 overlay-visible
read -r x y w h < <(e2e_geometry "$dialog")
e2e_wait_for 10 "the program idle" program_idle || true
shown_under_flood "in the overlay, over the logon dialog" 1 overlay-visible "$x" "$y" "$w" "$h"

e2e_spawn "$VARNOK_KEY_FLOOD" 0 300 >"$E2E_TMP/flood.out"
flood=$E2E_PID
shown_under_flood "over the dialog under a key flood"
e2e_alive "$flood" || e2e_fail "the key flood ended early: $(cat "$E2E_TMP/flood.out")"
kill -TERM "$flood"
wait "$flood" || true

e2e_await_focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 10 secret
xdotool key Return
e2e_wait_for 20 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_log "ok"
