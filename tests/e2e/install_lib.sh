# Helper of the install tests: the first starts of an installed program for a new user.
# Source it after lib.sh, with the desktop started.

# A new user: no XDG variables, so the defaults under $HOME are used.
install_new_user() {
  export HOME="$E2E_TMP/user-$1"
  mkdir -p "$HOME"
  unset XDG_CONFIG_HOME XDG_STATE_HOME
}

install_mode() { stat -c %a "$1"; }

# install_start BIN_DIR: starts the installed program with message boxes traced (E2E_PID).
install_start() {
  e2e_start_varnok "$1" VARNOK_TRACE=1
  install_pid=$E2E_PID
}

# install_stop: ends the running program and waits for its end.
install_stop() {
  kill "$install_pid"
  wait "$install_pid" 2>/dev/null || true
}

# install_warns_no_device BIN_DIR: the start shows the empty-list warning; OK lets it run on.
install_warns_no_device() {
  local log="$1/varnok.log"
  e2e_box_ok "$install_pid" "$log" 1 'msgbox frmMain 0 "提示" "你还没有添加USB设备！这样验证USB设备功能将失效！！"'
  e2e_wait_for 20 "the start to finish" e2e_ready "$1" || e2e_fail "not ready after OK; log: $(cat "$log")"
}

# install_starts_quietly BIN_DIR: the start needs no box (a device is registered).
install_starts_quietly() {
  local log="$1/varnok.log"
  e2e_wait_for 20 "the start to finish" e2e_ready "$1" || e2e_fail "not ready; log: $(cat "$log")"
  e2e_alive "$install_pid" || e2e_fail "the program ended; log: $(cat "$log")"
  ! grep -q '^msgbox' "$log" || e2e_fail "a box at the start: $(cat "$log")"
}

# install_check_hooks BIN_DIR: what the tests set in the environment weakens nothing in the
# installed program: VARNOK_SHOW_MAIN=1 asks for the password (the logon dialog) before any
# settings window, and VARNOK_READY_FILE writes over nothing (a file at its path stays as it
# was). The dialog shows only after the start is over, so the ready file was tried by then.
install_check_hooks() {
  local log="$1/varnok.log" kept="$E2E_TMP/kept-file"
  echo "the user's own file" >"$kept"
  e2e_spawn env VARNOK_SHOW_MAIN=1 VARNOK_READY_FILE="$kept" "$1/varnok" >"$log" 2>&1
  install_pid=$E2E_PID
  e2e_wait_for 20 "the logon dialog" e2e_has_window "登陆验证" "$install_pid" ||
    e2e_fail "VARNOK_SHOW_MAIN=1 opened no logon dialog; windows: $(e2e_describe_windows "$install_pid")"
  ! e2e_has_window "Varnok V1.02" "$install_pid" ||
    e2e_fail "VARNOK_SHOW_MAIN=1 showed the settings window without the password"
  [ "$(cat "$kept")" = "the user's own file" ] ||
    e2e_fail "VARNOK_READY_FILE wrote over a file: $(cat "$kept")"
  install_stop
}

# install_check_program PREFIX: the program installed under PREFIX, started by a new user:
# the first start gives the user a copy of the delivered database (0600 in a 0700 folder)
# and warns that no device is registered; varnok-db without a file name registers one in
# that copy, and the second start uses it; a portable copy beside the binary still wins.
install_check_program() {
  local bin="$1/bin" settings
  install_new_user "${2:-ann}"
  settings="$HOME/.config/varnok"

  install_start "$bin"
  install_warns_no_device "$bin"
  [ -f "$settings/UsbConfig.mdb" ] || e2e_fail "no $settings/UsbConfig.mdb after the first start"
  [ "$(install_mode "$settings/UsbConfig.mdb")" = 600 ] ||
    e2e_fail "database mode $(install_mode "$settings/UsbConfig.mdb")"
  [ "$(install_mode "$settings")" = 700 ] || e2e_fail "folder mode $(install_mode "$settings")"
  cmp -s "$settings/UsbConfig.mdb" "$1/share/varnok/UsbConfig.mdb" ||
    e2e_fail "the user's database is not the delivered one"
  install_stop

  "$bin/varnok-db" add-usb 'USB\VID_1234&PID_5678\0001' || e2e_fail "varnok-db without a file failed"
  "$bin/varnok-db" show | grep -qxF 'UsbDeviceID "USB\VID_1234&PID_5678\0001"' ||
    e2e_fail "varnok-db show: $("$bin/varnok-db" show)"
  install_start "$bin"
  install_starts_quietly "$bin"
  install_stop
  install_check_hooks "$bin"

  # A portable copy's database beside the binary, without devices, is used instead.
  "$bin/varnok-db" init "$bin/UsbConfig.mdb" >/dev/null
  install_start "$bin"
  install_warns_no_device "$bin"
  install_stop
  rm "$bin/UsbConfig.mdb"
  "$bin/varnok-db" show | grep -q '^UsbDeviceID' || e2e_fail "the user's database lost its device"
}
