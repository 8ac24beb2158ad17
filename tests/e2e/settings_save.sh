#!/usr/bin/env bash
# Saving the settings on a real desktop. A wrong current password writes nothing: no
# autostart entry, the database as it was. The right one ticks "start with the system":
# the autostart entry names the program (quoted, its folder has a space) and IsSystemRun is
# "1"; a changed lock hot key (F9) is grabbed at once. Saved again unticked, through the
# program hot key and the logon dialog, the entry goes. The new lock key locks; the old
# one does nothing. A new start puts the entry back while IsSystemRun stays "0".
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir "Varnok app")
db="$dir/UsbConfig.mdb"
e2e_device_db "$db" secret IsValidateUsb 0
entry="$XDG_CONFIG_HOME/autostart/Varnok.desktop"
log="$dir/varnok.log"
saved='msgbox frmMain 64 "成功" "设置成功！！"'
wrong='msgbox frmMain 16 "提示" "密码不正确！！"'

setting() { e2e_db show "$db" | awk -v k="$1" '$1 == k {gsub(/"/, "", $2); print $2}'; }
exec_line() { grep '^Exec=' "$entry"; }
settings_shown() { e2e_has_window "Varnok V1.02" "$pid"; }
# Controls of the settings window, in twips. The click gives the window the focus (through
# the window manager, a moment later), so what is typed next reaches the control.
click() {
  local win
  win=$(e2e_window "Varnok V1.02" "$pid")
  case $1 in
  checkSystemRun) e2e_click_control "$win" 2940 2520 1695 375 ;;
  lockKey) e2e_click_control "$win" 3840 1400 735 300 ;; # ComboKey(7)
  textPwd) e2e_click_control "$win" 1200 1800 3375 270 ;;
  esac
  e2e_await_focus "$win"
}
# save PASSWORD: the current password into textPwd, then Enter (OK, the default button).
save() {
  click textPwd
  xdotool type --delay 10 "$1"
  xdotool key Return
}
start() {
  e2e_start_varnok "$dir" VARNOK_TRACE=1 "$@"
  pid=$E2E_PID
  e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(cat "$log")"
}

start VARNOK_SHOW_MAIN=1
e2e_settings_logon "$pid" secret
e2e_wait_for 10 "the settings window" settings_shown || e2e_fail "no settings window"
# The start wrote the entry, as every start does when it is missing; the save must write it.
test -f "$entry" || e2e_fail "the start wrote no autostart entry"
rm "$entry"
[ "$(setting IsSystemRun)" = 0 ] || e2e_fail "IsSystemRun is $(setting IsSystemRun) at the start"
before=$(e2e_db show "$db")

# Autorun ticked, lock key F9 typed, the wrong password: nothing is written.
click checkSystemRun
click lockKey
xdotool key ctrl+a
xdotool type F9
save wrong
e2e_box_ok "$pid" "$log" 1 "$wrong"
settings_shown || e2e_fail "the settings window went after a wrong password"
[ "$(e2e_db show "$db")" = "$before" ] || e2e_fail "a wrong password changed the database: $(e2e_db show "$db")"
! test -e "$entry" || e2e_fail "a wrong password wrote the autostart entry"

save secret
e2e_box_ok "$pid" "$log" 1 "$saved"
e2e_wait_for 5 "the settings window to hide" eval '! settings_shown' || e2e_fail "the window stayed"
test -f "$entry" || e2e_fail "no autostart entry after the save"
[ "$(exec_line)" = "Exec=\"$dir/varnok\"" ] || e2e_fail "autostart entry: $(cat "$entry")"
[ "$(setting IsSystemRun)" = 1 ] || e2e_fail "IsSystemRun is $(setting IsSystemRun) after ticking"
[ "$(setting LockHotKeyName)" = Alt+Ctrl+Shift+F9 ] || e2e_fail "lock key saved as $(setting LockHotKeyName)"

# Again through the program hot key and the logon dialog, autorun unticked.
xdotool key ctrl+alt+shift+F1
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no logon dialog; log: $(cat "$log")"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the settings window" settings_shown || e2e_fail "no settings window after the password"
e2e_keep_shot "$(e2e_window_shot "$(e2e_window "Varnok V1.02" "$pid")" settings-save)"
click checkSystemRun
save secret
e2e_box_ok "$pid" "$log" 2 "$saved"
! test -e "$entry" || e2e_fail "the autostart entry stayed after unticking: $(cat "$entry")"
[ "$(setting IsSystemRun)" = 0 ] || e2e_fail "IsSystemRun is $(setting IsSystemRun) after unticking"

# The old lock key is free again (its press reaches no hot key), the new one locks.
xdotool key ctrl+alt+shift+F2
e2e_never 1 "a lock" e2e_locked "$pid" || e2e_fail "the old lock key still locks"
xdotool key ctrl+alt+shift+F9
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "the new lock key did not lock; log: $(cat "$log")"

# Every start puts a missing entry back, whatever the setting.
kill "$pid"
wait "$pid" 2>/dev/null || true
start
test -f "$entry" || e2e_fail "the start did not restore the autostart entry"
[ "$(exec_line)" = "Exec=\"$dir/varnok\"" ] || e2e_fail "restored entry: $(cat "$entry")"
[ "$(setting IsSystemRun)" = 0 ] || e2e_fail "the start changed IsSystemRun to $(setting IsSystemRun)"
e2e_log "ok"
