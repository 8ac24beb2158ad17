#!/usr/bin/env bash
# A crash never unlocks. The program starts locked with its crash watchdog beside it; then it
# is killed with SIGKILL, SIGSEGV and SIGABRT in turn. Each time the screen stays covered (the
# watchdog's cover, then the new instance's lock), the panel stays hidden, typed keys never
# reach the xterm, and a new instance comes up locked and takes over. In the end the
# password still unlocks and the watchdog is gone; a clean exit while locked ends the
# program, its watchdog and the cover, and nothing starts it again; the xterm takes keys, and
# another client the keyboard and the pointer.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

# Whatever reaches the xterm ends up in $typed, a line at a time.
e2e_start_typing_victim

dir=$(e2e_app_dir app)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
e2e_device_db "$dir/UsbConfig.mdb" secret IsStartLock 1 IsValidateUsb 0
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
# Programs the watchdog starts are not this script's children: stopped by name at the end.
stop_restarted() { pkill -f "^$dir/varnok" 2>/dev/null || true; }
e2e_before_cleanup stop_restarted

watchdogs() { pgrep -f "^$dir/varnok-watchdog" | wc -l; }
watchdog_cover() { e2e_window varnok-watchdog; }
# The newest instance other than $1.
other_instance() { e2e_newest_instance "$dir/varnok" | grep -vx "$1"; }

e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 5 "the watchdog" eval '[ "$(watchdogs)" = 1 ]' || e2e_fail "no watchdog runs"

round=0
for signal in KILL SEGV ABRT; do
  round=$((round + 1))
  kill "-$signal" "$pid"
  e2e_wait_for 5 "the program to die of SIG$signal" e2e_gone "$pid" || e2e_fail "still alive"
  # Covered at once, by the watchdog or already by the new instance; the panel, which the X
  # server maps again when its hider dies, is hidden again.
  e2e_wait_for 3 "the screen covered after SIG$signal" eval \
    '[ -n "$(watchdog_cover)" ] || [ -n "$(other_instance "$pid")" ]' || e2e_fail "uncovered"
  e2e_wait_for 3 "the panel hidden after SIG$signal" eval '! e2e_panel_shown' ||
    e2e_fail "the panel is back after SIG$signal"
  [ "$round" = 1 ] && e2e_keep_shot "$(e2e_screenshot crash-1-covered)"
  xdotool type "leak$round"
  xdotool key Return
  e2e_wait_for 10 "a new instance after SIG$signal" eval '[ -n "$(other_instance "$pid")" ]' ||
    e2e_fail "nothing started again; log: $(log)"
  pid=$(other_instance "$pid")
  e2e_wait_for 10 "the new instance's lock" e2e_locked "$pid" || e2e_fail "new instance not locked"
  e2e_wait_for 10 "the hand-over" eval '[ -z "$(watchdog_cover)" ]' ||
    e2e_fail "the watchdog's cover stays; log: $(log)"
  # Every instance writes to the first one's log (the watchdog hands its output on).
  e2e_wait_for 10 "the new instance's grab" eval \
    '[ "$(grep -c "^lock covered" "$dir/varnok.log")" -gt "$round" ]' || e2e_fail "no grab"
  e2e_wait_for 5 "one watchdog again" eval '[ "$(watchdogs)" = 1 ]' ||
    e2e_fail "$(watchdogs) watchdogs run"
  e2e_panel_shown && e2e_fail "the panel shows under the new lock"
done

# The password unlocks the last instance; its watchdog ends with the lock.
e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_wait_for 5 "the watchdog to end" eval '[ "$(watchdogs)" = 0 ]' || e2e_fail "the watchdog stays"

# A clean exit while locked is no crash: the menu's exit asks for the password, the lock hot
# key locks under that dialog (the watchdog starts), and the password ends the program.
lock_under_exit_dialog
e2e_wait_for 5 "the watchdog" eval '[ "$(watchdogs)" = 1 ]' || e2e_fail "no watchdog while locked"
# The dialog that was up before the lock (in the window manager's frame) shows above the lock
# and takes the password, typed after a click into its password box (textPwd: 1920, 1020
# twips from the client area's corner, 15 twips a pixel).
read -r x y _ <<<"$(e2e_geometry "$(e2e_window "登陆验证" "$pid")")"
xdotool mousemove $((x + 128 + 20)) $((y + 68 + 8)) click 1
e2e_type_password "$pid" secret
e2e_wait_for 10 "the program to end" e2e_gone "$pid" || e2e_fail "the password did not end it; log: $(log)"
e2e_wait_for 5 "the watchdog to end" eval '[ "$(watchdogs)" = 0 ]' || e2e_fail "the watchdog stays"
e2e_wait_for 5 "the panel" e2e_panel_shown || e2e_fail "the panel stays hidden"
[ -z "$(watchdog_cover)" ] || e2e_fail "the watchdog covers the screen"
e2e_never 3 "a new start" eval '[ -n "$(other_instance 0)" ]' ||
  e2e_fail "the program was started again after a clean exit"

e2e_victim_untouched
# Nothing of the program's X connection stays behind (its watchdog held a copy): another
# client gets the keyboard and the pointer.
e2e_start_grab_holder
e2e_log "ok"
