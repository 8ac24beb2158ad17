# USB key helpers of the end-to-end tests and bench/usb_plugin.sh, on top of lib.sh: the
# program runs inside the USB testbed (usb-testbed, built with the tests), which plugs
# emulated devices in and out on command and says when each uevent went out.

: "${VARNOK_USB_TESTBED:=$(dirname "$VARNOK_BIN_DIR")/tests/e2e/usb-testbed}"

# usb_start_varnok DIR [ENV=VALUE...]: as e2e_start_varnok, inside the testbed. The
# program's id is E2E_PID (windows carry it), the testbed's is USB_TESTBED_PID.
usb_start_varnok() {
  local dir=$1
  shift
  [ -x "$VARNOK_USB_TESTBED" ] || e2e_fail "no USB testbed at $VARNOK_USB_TESTBED (build it first)"
  rm -f "$dir/ready"
  USB_LOG="$dir/varnok.log"
  coproc USB_TESTBED {
    exec env VARNOK_READY_FILE="$dir/ready" "$@" "$VARNOK_USB_TESTBED" "$dir/varnok" 2>"$USB_LOG"
  }
  E2E_PIDS+=("$USB_TESTBED_PID")
  usb_read_reply start
  E2E_PID=${USB_REPLY#started }
}

# usb_send COMMAND...: one command to the testbed; its reply in USB_REPLY. The coprocess's
# descriptors do not reach subshells, so the reply is a variable, not output.
usb_send() {
  echo "$*" >&"${USB_TESTBED[1]}"
  usb_read_reply "$*"
}
usb_read_reply() {
  read -r -t 10 -u "${USB_TESTBED[0]}" USB_REPLY || e2e_fail "no reply from the USB testbed to: $1"
  case $USB_REPLY in
  error* | exited*) e2e_fail "USB testbed, $1: $USB_REPLY; program log: $(cat "$USB_LOG")" ;;
  esac
}

# usb_plug VID PID [SERIAL], usb_unplug [PORT]: the device's port in USB_PORT, the
# uevent's monotonic and wall-clock nanoseconds in USB_MONO_NS and USB_WALL_NS.
usb_plug() { usb_event plug "$@"; }
usb_unplug() { usb_event unplug "$@"; }
usb_event() {
  usb_send "$@"
  read -r _ USB_PORT USB_MONO_NS USB_WALL_NS <<<"$USB_REPLY"
}

# usb_now: the testbed's clock now, in USB_MONO_NS and USB_WALL_NS as usb_event sets them.
usb_now() {
  usb_send now
  read -r _ USB_MONO_NS USB_WALL_NS <<<"$USB_REPLY"
}

# usb_key_db FILE PASSWORD: a database that starts locked, checks for the USB key, locks
# when the key is pulled out, and has one registered key: 0781:5567, serial 4C530001.
usb_key_db() {
  e2e_db init "$1" --password "$2" >/dev/null
  local column
  for column in IsStartLock IsValidateUsb IsExitLock; do e2e_db set "$1" "$column" 1 >/dev/null; done
  e2e_db add-usb "$1" 'USB\VID_0781&PID_5567\4C530001' >/dev/null
}

usb_logon_shown() { e2e_has_window "登陆验证" "$1"; }

# usb_type_password PID PASSWORD: into the program's logon dialog once it has the focus, then
# Enter (lib.sh's e2e_type_password).
usb_type_password() { e2e_type_password "$@"; }

# usb_start_locked [ENV=VALUE...]: a folder "app" with a usb_key_db database (password
# key4711) and the program started in the testbed (dir, pid), waited for until the start is
# over and the screen is locked.
usb_start_locked() {
  dir=$(e2e_app_dir app)
  usb_key_db "$dir/UsbConfig.mdb" key4711
  usb_start_varnok "$dir" VARNOK_TRACE=1 "$@"
  pid=$E2E_PID
  e2e_wait_for 20 "the start to finish" e2e_ready "$dir" ||
    e2e_fail "not ready; log: $(cat "$dir/varnok.log")"
  e2e_wait_for 10 "the lock at start" e2e_locked "$pid" ||
    e2e_fail "not locked at start; log: $(cat "$dir/varnok.log")"
}
