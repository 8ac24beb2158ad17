#!/usr/bin/env bash
# The guard spares another program's window titled as the logon dialog, and closes it as soon
# as it takes another title: the title it has read once is read again after the window's
# title properties change. The same for the window the desktop names active.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
e2e_device_db "$dir/UsbConfig.mdb" secret IsStartLock 1 IsValidateUsb 0
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" ||
  e2e_fail "no grab; log: $(log)"

# An xterm the window manager names active while the guard looks on.
LC_ALL=C.UTF-8 e2e_spawn xterm -T "登陆验证" -e sleep 120
namesake=$E2E_PID
e2e_wait_for 10 "the namesake window" e2e_has_window "登陆验证" || e2e_fail "no namesake window"
window=$(e2e_window "登陆验证")
e2e_wait_for 5 "the namesake to take the foreground" \
  eval 'xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf "0x%x" "$window")"' ||
  e2e_fail "the namesake never became active"
# Many guard ticks with it in front: it stays.
e2e_never 1 "the guard to close the namesake" e2e_gone "$namesake" ||
  e2e_fail "the guard closed a window titled as the logon dialog"

xdotool set_window --name "renamed" "$window"
e2e_wait_for 5 "the guard to close the renamed window" e2e_gone "$namesake" ||
  e2e_fail "the renamed window is still open: its old title was kept"
e2e_locked "$pid" || e2e_fail "no longer locked"
