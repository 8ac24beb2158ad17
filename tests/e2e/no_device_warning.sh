#!/usr/bin/env bash
# A fresh database has no registered device: the start warns in a box owned by the settings
# window, goes on after OK, and the program then runs with no window on screen. None of its
# windows is ever listed in the taskbar, while another program's window is.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
e2e_db init "$dir/UsbConfig.mdb" >/dev/null
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID

e2e_wait_for 20 "the no-device box" e2e_has_window "提示" "$pid" || e2e_fail "no box; log: $(cat "$dir/varnok.log")"
box=$(e2e_window "提示" "$pid")
grep -qxF 'msgbox frmMain 0 "提示" "你还没有添加USB设备！这样验证USB设备功能将失效！！"' "$dir/varnok.log" ||
  e2e_fail "unexpected box: $(cat "$dir/varnok.log")"
e2e_keep_shot "$(e2e_screenshot no-device-warning)"

# The task list: a foreign window is in it, the program's box is managed but is not.
e2e_spawn xterm -T e2e-foreign
e2e_wait_for 10 "the foreign window" e2e_has_window e2e-foreign
foreign=$(e2e_window e2e-foreign)
e2e_task_list | grep -qx "$(printf '0x%x' "$foreign")" || e2e_fail "helper sees no task list"
xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$box")" || e2e_fail "box is not managed"
e2e_skips_task_list "$box" || e2e_fail "box lacks SKIP_TASKBAR/SKIP_PAGER: $(xprop -id "$box" _NET_WM_STATE)"
! e2e_task_list | grep -qx "$(printf '0x%x' "$box")" || e2e_fail "box is in the task list"

e2e_key "$box" Return
e2e_wait_for 20 "the start to finish" e2e_ready "$dir" || e2e_fail "not ready after OK"
e2e_alive "$pid" || e2e_fail "program ended after the warning"
# A function, so that each poll looks again (the tray icon docks in the panel meanwhile).
no_window() { [ -z "$(e2e_visible_windows "$pid")" ]; }
e2e_wait_for 5 "no visible window" no_window || e2e_fail "visible windows: $(e2e_describe_windows "$pid")"
[ "$(grep -c '^msgbox' "$dir/varnok.log")" -eq 1 ] || e2e_fail "more boxes: $(cat "$dir/varnok.log")"
e2e_log "ok"
