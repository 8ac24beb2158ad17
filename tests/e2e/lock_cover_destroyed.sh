#!/usr/bin/env bash
# Another client destroys the lock window while locked (any client may destroy any window):
# the lock shows again at once, mapped in the overlay window, with the keyboard and the pointer
# grabbed, and another client racing for the keyboard meanwhile never gets it or a key. F1
# opens the logon dialog on it. Killed with SIGKILL then, the program is still the one whose
# window the watchdog takes over and starts again; the new instance's window is destroyed too,
# and a double-click and the password unlock.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
lock_start_watched

# destroy_cover: the lock window $lock destroyed by another client, and waited for until it
# is back: mapped and viewable in the overlay window, marked for the watchdog as the program's
# cover, with the grabs settled on it again.
cover_back() {
  e2e_overlay_windows | awk -F '\t' -v id="$lock" '$1 == id {found = 1} END {exit !found}' &&
    xwininfo -id "$lock" 2>/dev/null | grep -q 'Map State: IsViewable' &&
    [ "$(lock_cover_of "$pid")" = "$lock" ]
}
destroy_cover() {
  local covered
  covered=$(grep -c '^lock covered' "$dir/varnok.log" || true)
  "$VARNOK_STACK_PROBE" destroy "$lock" || e2e_fail "the lock window $lock could not be destroyed"
  e2e_wait_for 10 "the lock window back" cover_back ||
    e2e_fail "no marked lock window $lock in the overlay window (its windows: '$(e2e_overlay_windows | tr '\t\n' ' ;')'); log: $(log)"
  e2e_wait_for 10 "the grabs on it" eval \
    '[ "$(grep -c "^lock covered" "$dir/varnok.log")" -gt "$covered" ]' ||
    e2e_fail "no grab on the lock window made again; log: $(log)"
}

lock_start_thief
thief try
[ "$reply" = held ] || e2e_fail "the lock holds no keyboard grab"
lock_thief_race
destroy_cover
lock_thief_lost "the lock window destroyed"
thief try
[ "$reply" = held ] || e2e_fail "the keyboard is free after the lock window came back"
xdotool key F1
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "F1 opened no dialog; log: $(log)"
e2e_await_focus "$(e2e_window "登陆验证" "$pid")"
xdotool key Escape
e2e_wait_for 5 "the dialog to go" eval '! e2e_has_window "登陆验证" "$pid"' || e2e_fail "Esc left the dialog"

# The watchdog knows the window made again as the dead program's.
old=$pid
lock_signal KILL
lock_next_instance "$old"

lock_thief_race
destroy_cover
lock_thief_lost "the new instance's lock window destroyed"
e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "a double-click opened no dialog; log: $(log)"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_wait_for 5 "the watchdog to end" eval '[ -z "$(lock_watchdogs)" ]' || e2e_fail "the watchdog stays"
e2e_wait_for 5 "the keyboard free" lock_keyboard_free || e2e_fail "the keyboard stays held after the unlock"
e2e_victim_untouched
e2e_log "ok"
