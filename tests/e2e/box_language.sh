#!/usr/bin/env bash
# A box reads as the rest of the interface does, whatever the desktop's language: the
# no-device warning at the start has a Chinese OK button (确定) under LANG=C and under
# LANG=en_US.UTF-8, where Qt alone would say "OK".
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir app)
e2e_db init "$dir/UsbConfig.mdb" >/dev/null
box='msgbox frmMain 0 "提示" "你还没有添加USB设备！这样验证USB设备功能将失效！！"'
# The box's window by its UTF-8 title: under LANG=C the X library garbles the old-style one
# (WM_NAME) that xdotool matches, while window managers show the UTF-8 one.
box_window() {
  local id
  for id in $(e2e_visible_windows "$pid"); do
    xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -qF '= "提示"' && echo "$id" && return 0
  done
  return 1
}
for lang in C en_US.UTF-8; do
  # LANG decides only when none of these is set.
  e2e_start_varnok "$dir" VARNOK_TRACE=1 LANG="$lang" LC_ALL= LC_MESSAGES= LANGUAGE=
  pid=$E2E_PID
  e2e_wait_for 20 "the box" grep -qxF "$box" "$dir/varnok.log" || e2e_fail "LANG=$lang: no box; log: $(cat "$dir/varnok.log")"
  # Its buttons are traced before it shows.
  e2e_wait_for 10 "the box's window" box_window || e2e_fail "LANG=$lang: no window; $(e2e_describe_windows "$pid")"
  window=$(box_window)
  buttons=$(grep -A1 -xF "$box" "$dir/varnok.log" | sed -n 2p)
  [ "$buttons" = 'box buttons "确定"' ] || e2e_fail "LANG=$lang: $buttons; log: $(cat "$dir/varnok.log")"
  [ "$lang" = C ] || e2e_keep_shot "$(e2e_window_shot "$window" box-language)"
  e2e_key "$window" Return
  e2e_wait_for 20 "the start to finish" e2e_ready "$dir" || e2e_fail "LANG=$lang: not ready after OK"
  kill "$pid"
  e2e_wait_for 10 "the program to end" e2e_gone "$pid" || e2e_fail "LANG=$lang: it did not end"
done
e2e_log "ok"
