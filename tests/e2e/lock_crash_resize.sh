#!/usr/bin/env bash
# A crash after the screens changed while locked. On two monitors side by side the right one
# goes, and the lock follows to the left one; then the program is killed with SIGKILL. The
# watchdog's cover spans the whole root, the instance it starts takes the grabs over (never
# "still trying"), and F1 opens its logon dialog. The right monitor comes back under that
# instance, the same holds again, and in the end the password unlocks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_bare_desktop 1600x600
lock_monitor L 800/211x600/159+0+0 screen
lock_monitor R 800/211x600/159+800+0 none
e2e_start_panel
lock_start_locked watchdog

covers() { [ "$(e2e_geometry "$1")" = "0 0 $2 $3" ]; }
for width in 800 1600; do
  if [ "$width" = 800 ]; then xrandr --delmonitor R >/dev/null; else lock_monitor R 800/211x600/159+800+0 none; fi
  e2e_wait_for 5 "the lock ${width} wide" covers "$lock" "$width" 600 ||
    e2e_fail "the lock covers $(e2e_geometry "$lock") over $(xrandr --listmonitors | tr '\n' ' ')"
  old=$pid
  lock_signal KILL
  e2e_wait_for 5 "the program to die" e2e_gone "$old" || e2e_fail "still alive"
  # Covered at once, the whole root, by the watchdog or already by the new instance.
  e2e_wait_for 5 "the screen covered" eval \
    '[ -n "$(lock_watchdog_cover)" ] || [ -n "$(lock_instances | grep -vx "$old")" ]' ||
    e2e_fail "uncovered"
  cover=$(lock_watchdog_cover)
  [ -z "$cover" ] || covers "$cover" 1600 600 || [ -z "$(lock_watchdog_cover)" ] ||
    e2e_fail "the watchdog covers $(e2e_geometry "$cover")"
  lock_next_instance "$old"
  covers "$lock" "$width" 600 || e2e_fail "the new lock covers $(e2e_geometry "$lock")"
  ! grep -q 'still trying' "$dir/varnok.log" || e2e_fail "a grab was refused; log: $(log)"
  xdotool key F1
  e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "F1 opened no dialog; log: $(log)"
  e2e_await_focus "$(e2e_window "登陆验证" "$pid")"
  xdotool key Escape
  e2e_wait_for 5 "the dialog to go" eval '! e2e_has_window "登陆验证" "$pid"' || e2e_fail "Esc left the dialog"
  e2e_wait_for 5 "one watchdog" eval '[ "$(lock_watchdogs | wc -l)" = 1 ]' || e2e_fail "watchdogs: $(lock_watchdogs)"
done
lock_unlock
e2e_log "ok"
