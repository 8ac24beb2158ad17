#!/usr/bin/env bash
# Only the windows over the lock show over it: the settings window, open when the screen
# locks, stays below the lock window and the window manager's (it is no dialog over the
# lock), while the logon dialog comes up above the lock window, and so do the windows that
# have no form's role: the dialog's message box and its password box's menu. At the unlock
# the settings window is still there.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_secret_app app)
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
below() { "$VARNOK_STACK_PROBE" below "$@"; }

xdotool key ctrl+alt+shift+F1
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the settings window" e2e_has_window "Varnok V1.02" "$pid" ||
  e2e_fail "no settings window after the password; log: $(log)"
settings=$(e2e_window "Varnok V1.02" "$pid")

xdotool key ctrl+alt+shift+F2
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "the lock hot key did not lock; log: $(log)"
e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" || e2e_fail "no grab"
lock=$(e2e_lock_window "$pid")
e2e_wait_for 5 "the settings window below the lock" below "$settings" "$lock" ||
  e2e_fail "the settings window is over the lock: $(e2e_describe_windows "$pid")"
! e2e_override_redirect "$settings" || e2e_fail "the settings window left the window manager"

e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog to unlock"
dialog=$(e2e_window "登陆验证" "$pid")
e2e_wait_for 5 "the dialog above the lock" below "$lock" "$dialog" ||
  e2e_fail "the logon dialog is not over the lock: $(e2e_describe_windows "$pid")"
below "$settings" "$dialog" || e2e_fail "the settings window is over the logon dialog"

# A wrong password's box maps above the lock window. The guard closes it a moment later, as
# it closes every window but the lock's own: the probe takes the stacking as the box maps.
e2e_spawn "$VARNOK_STACK_PROBE" await-map "错误" 60 >"$E2E_TMP/box"
e2e_wait_for 10 "the probe to watch" grep -q watching "$E2E_TMP/box" || e2e_fail "no probe"
e2e_type_password "$pid" wrong
e2e_wait_for 10 "the box over the lock" grep -q '^mapped' "$E2E_TMP/box" ||
  e2e_fail "no box mapped over the lock: $(e2e_describe_windows "$pid"); log: $(log)"
read -r _ box box_pid under <<<"$(grep '^mapped' "$E2E_TMP/box")"
[ "$box_pid" = "$pid" ] && grep -qw "$lock" <<<"$under" ||
  e2e_fail "box $box of $box_pid maps with only '$under' under it, not the lock window $lock"
e2e_wait_for 10 "the guard to close the box" eval '! e2e_has_window "错误" "$pid"' ||
  e2e_fail "the box stays"

# The password box's menu (a right click) opens above the lock window and the dialog.
menu() {
  e2e_overlay_windows | awk -F '\t' -v pid="$pid" -v lock="$lock" -v dialog="$dialog" \
    '$2 == pid && $1 != lock && $1 != dialog {print $1}' | tail -n1
}
read -r x y <<<"$(e2e_control_xy "$dialog" 1920 1020 2055 270)"
xdotool mousemove "$x" "$y" click 3
e2e_wait_for 10 "the password box's menu over the lock" eval '[ -n "$(menu)" ]' ||
  e2e_fail "no menu over the lock: $(e2e_describe_windows "$pid"); log: $(log)"
below "$lock" "$(menu)" && below "$dialog" "$(menu)" ||
  e2e_fail "the menu is not over the lock and the dialog: $(e2e_describe_windows "$pid")"
xdotool key Escape
e2e_wait_for 10 "the menu to close" eval '[ -z "$(menu)" ]' || e2e_fail "the menu stays"

e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_has_window "Varnok V1.02" "$pid" || e2e_fail "the settings window went with the lock"
