#!/usr/bin/env bash
# The lock screen on a real desktop, with an xterm as the other program: the program starts
# locked with password logon allowed. The lock window covers the screen and the panel is
# hidden, and hidden again when it maps while locked; no key reaches the xterm; another program's new window is closed by the guard; a
# double-click opens the logon dialog above the lock; a wrong password's box is closed by
# the guard and the dialog keeps the focus; Esc cancels the dialog and the logon key opens it
# again; the right password unlocks, and the xterm gets typed keys again.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

# Whatever reaches the xterm ends up in $typed, a line at a time.
e2e_start_typing_victim

dir=$(e2e_app_dir app)
db="$dir/UsbConfig.mdb"
e2e_device_db "$db" secret IsStartLock 1 IsValidateUsb 0
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }

e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
lock=$(e2e_lock_window "$pid")
e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" ||
  e2e_fail "no grab; log: $(log)"
e2e_wait_for 5 "the lock window to have the focus" e2e_focused "$lock" ||
  e2e_fail "focus is on $(e2e_focus), not the lock window $lock"
# Without a compositor the desktop shows through as a snapshot: the xterm is in the picture.
e2e_keep_shot "$(e2e_screenshot lock-1-covered)"

# A panel mapped again while locked (as the crash watchdog gives back the panels it hid, or
# a panel that restarts) is hidden again, and still comes back at the unlock.
hides=$(grep -c '^panels hidden' "$dir/varnok.log")
panel=$(xdotool search --class tint2 | head -1)
xdotool windowmap "$panel"
e2e_wait_for 5 "the panel hidden again" eval '[ "$(grep -c "^panels hidden" "$dir/varnok.log")" -gt "$hides" ]' ||
  e2e_fail "a panel mapped while locked stays; log: $(log)"
e2e_wait_for 5 "the panel to go" e2e_locked "$pid" || e2e_fail "a panel mapped while locked shows"

# Typing, switching and the Windows key go nowhere but the lock. Return would hand a line
# to cat at once; the rest would wait in the xterm's line and come out with the next one.
xdotool type leak
xdotool key alt+Tab super super+r ctrl+Escape alt+F4 Return

# Another program's window that takes the foreground is closed within a few guard ticks;
# the focus comes back to the lock, not to the xterm, which stays.
e2e_spawn xmessage -title e2e-intruder "an intruder"
intruder=$E2E_PID
e2e_wait_for 5 "the guard to close the intruder" e2e_gone "$intruder" ||
  e2e_fail "the intruder is still open"
e2e_wait_for 5 "the focus back on the lock" e2e_focused "$lock" ||
  e2e_fail "focus went to $(e2e_focus) after the intruder"
e2e_has_window e2e-victim || e2e_fail "the guard closed the xterm"

# A double-click opens the logon dialog above the lock, with the focus in its password box.
e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
dialog=$(e2e_window "登陆验证" "$pid")
e2e_override_redirect "$dialog" || e2e_fail "the dialog is managed, so below the lock"
e2e_wait_for 5 "the dialog to have the focus" e2e_focused "$dialog" ||
  e2e_fail "focus is on $(e2e_focus), not the dialog $dialog"
e2e_keep_shot "$(e2e_screenshot lock-2-logon-dialog)"

# A wrong password: its box takes the foreground and the guard closes it; the dialog stays,
# emptied, with the focus.
xdotool type wrong
xdotool key Return
e2e_wait_for 10 "the wrong-password box" grep -qxF 'msgbox frmLogon 16 "错误" "密码错误！！"' \
  "$dir/varnok.log" || e2e_fail "no box; log: $(log)"
e2e_wait_for 5 "the guard to close the box" eval '! e2e_has_window "错误" "$pid"' ||
  e2e_fail "the box is still open"
e2e_wait_for 5 "the focus back on the dialog" e2e_focused "$dialog" ||
  e2e_fail "focus went to $(e2e_focus) after the box"
e2e_locked "$pid" || e2e_fail "the box's close unlocked"

# Esc cancels the dialog and the focus is back on the lock; the logon key opens it again.
xdotool key Escape
e2e_wait_for 5 "the dialog to go" eval '! e2e_has_window "登陆验证" "$pid"' || e2e_fail "Esc left the dialog"
e2e_wait_for 5 "the focus back on the lock" e2e_focused "$lock" ||
  e2e_fail "focus went to $(e2e_focus) after the dialog"
xdotool key F1
e2e_wait_for 10 "the dialog from the logon key" e2e_has_window "登陆验证" "$pid" ||
  e2e_fail "F1 opened no dialog; log: $(log)"
dialog=$(e2e_window "登陆验证" "$pid")
e2e_wait_for 5 "the dialog to have the focus" e2e_focused "$dialog" || e2e_fail "dialog not focused"

# The right password unlocks: the panel is back, the lock window and the dialog are gone.
xdotool type secret
xdotool key Return
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_wait_for 5 "the dialog to go" eval '! e2e_has_window "登陆验证" "$pid"' || e2e_fail "dialog left"
e2e_alive "$pid" || e2e_fail "the program ended at the unlock"
e2e_keep_shot "$(e2e_screenshot lock-3-unlocked)"

e2e_victim_untouched
e2e_log "ok"
