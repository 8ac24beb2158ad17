#!/usr/bin/env bash
# The lock on two monitors (two RandR monitors on one virtual screen, the right one
# primary): the lock window covers both, the logon dialog is centred on the primary one, and
# the lock follows a monitor removed, added again and resized while locked.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_bare_desktop 1600x600
lock_monitor L 800/211x600/159+0+0 screen
lock_monitor '*R' 800/211x600/159+800+0 none
e2e_log "monitors: $(xrandr --listmonitors | tr '\n' ' ')"
e2e_start_panel

monitors() { xrandr --listmonitors | tr '\n' ' '; }
# The lock window found is the program's override-redirect window at 0,0 as large as the
# whole screen: both monitors.
lock_start_locked
e2e_keep_shot "$(e2e_screenshot monitors-1-locked)"

# The logon dialog lies within the primary monitor, centred there.
e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
read -r x y w h <<<"$(e2e_geometry "$(e2e_window "登陆验证" "$pid")")"
centre=$((x + w / 2))
((x >= 800 && x + w <= 1600 && centre >= 1190 && centre <= 1210)) ||
  e2e_fail "the dialog at ${x},${y} ${w}x${h} is not centred on the right monitor"
e2e_keep_shot "$(e2e_screenshot monitors-2-logon)"
e2e_await_focus "$(e2e_window "登陆验证" "$pid")"
xdotool key Escape
e2e_wait_for 5 "the dialog to go" eval '! e2e_has_window "登陆验证" "$pid"' || e2e_fail "Esc left the dialog"

# covers W H X Y: the lock window's area.
covers() { [ "$(e2e_geometry "$lock")" = "$3 $4 $1 $2" ]; }
xrandr --delmonitor R >/dev/null
e2e_wait_for 5 "the lock on the left monitor only" covers 800 600 0 0 ||
  e2e_fail "after removing a monitor: $(e2e_geometry "$lock") over $(monitors)"
lock_monitor R 800/211x600/159+800+0 none
e2e_wait_for 5 "the lock on both again" covers 1600 600 0 0 ||
  e2e_fail "after adding a monitor: $(e2e_geometry "$lock") over $(monitors)"
lock_monitor R 500/132x400/106+800+100 none
e2e_wait_for 5 "the lock on the smaller right monitor" covers 1300 600 0 0 ||
  e2e_fail "after resizing a monitor: $(e2e_geometry "$lock") over $(monitors)"
e2e_keep_shot "$(e2e_screenshot monitors-3-resized)"
# The panel, which makes itself anew for the new monitors, stays hidden.
! e2e_panel_shown || e2e_fail "a panel shows while locked: $(xdotool search --onlyvisible --class tint2 | tr '\n' ' ')"

# The password still unlocks, and the panel comes back.
xdotool key F1
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" eval '[ -z "$(e2e_visible_windows "$pid" | grep -x "$lock")" ]' ||
  e2e_fail "still locked; log: $(log)"
e2e_wait_for 5 "the panel" e2e_panel_shown || e2e_fail "no panel after the unlock"
e2e_log "ok"
