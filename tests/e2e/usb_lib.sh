# USB key helpers of the end-to-end tests and bench/usb_plugin.sh, on top of lib.sh: the
# program runs inside the USB testbed (usb-testbed, built with the tests), which plugs
# emulated devices in and out on command and says when each uevent went out.

: "${VARNOK_USB_TESTBED:=$(dirname "$VARNOK_BIN_DIR")/tests/e2e/usb-testbed}"
# Poses as udevd running or not: with VARNOK_UDEV_CONTROL set, the program's look at udevd's
# control socket is a look at the file it names (the program reads no such variable).
: "${VARNOK_UDEV_CONTROL_PRELOAD:=$(dirname "$VARNOK_BIN_DIR")/tests/usb/udev-control-preload.so}"

# usb_start_varnok DIR [ENV=VALUE...]: as e2e_start_varnok, inside the testbed. The
# program's id is E2E_PID (windows carry it), the testbed's is USB_TESTBED_PID.
usb_start_varnok() {
  local dir=$1 arg preload env=()
  shift
  [ -f "$VARNOK_UDEV_CONTROL_PRELOAD" ] ||
    e2e_fail "no udevd stand-in's preload at $VARNOK_UDEV_CONTROL_PRELOAD (build it first)"
  # The stand-in's preload before umockdev's, which calls the C library directly; a preload
  # the test gives comes after both.
  preload="$VARNOK_UDEV_CONTROL_PRELOAD:libumockdev-preload.so.0"
  for arg; do
    case $arg in
    LD_PRELOAD=*) preload+=":${arg#LD_PRELOAD=}" ;;
    *) env+=("$arg") ;;
    esac
  done
  rm -f "$dir/ready"
  usb_start_testbed "$dir/varnok.log" VARNOK_READY_FILE="$dir/ready" LD_PRELOAD="$preload" \
    "${env[@]}" -- "$dir/varnok"
  E2E_PID=${USB_REPLY#started }
}

# usb_start_testbed LOG [ENV=VALUE...] -- PROGRAM [ARGS...]: any program in the testbed, its
# output to LOG.
usb_start_testbed() {
  [ -x "$VARNOK_USB_TESTBED" ] || e2e_fail "no USB testbed at $VARNOK_USB_TESTBED (build it first)"
  USB_LOG=$1
  shift
  local env=()
  while [ "$1" != -- ]; do
    env+=("$1")
    shift
  done
  shift
  coproc USB_TESTBED { exec env "${env[@]}" "$VARNOK_USB_TESTBED" "$@" 2>"$USB_LOG"; }
  E2E_PIDS+=("$USB_TESTBED_PID")
  usb_read_reply start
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
# usb_plug_key NODE VID PID [SERIAL]: as usb_plug, a security key whose node /dev/NODE the
# testbed adds once the device's uevent is out, as on a real machine; the monotonic clock at
# the node's uevent in USB_KEY_MONO_NS.
usb_plug_key() {
  local node=$1
  shift
  usb_event plug "$@"
  local port=$USB_PORT
  usb_send key "$node" "$port"
  read -r _ _ USB_KEY_MONO_NS _ <<<"$USB_REPLY"
}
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

# usb_open_device_list PID PASSWORD LOG: the tray menu's device entry and the password; the
# device list's window in USB_LIST_WINDOW.
usb_open_device_list() {
  local pid=$1 password=$2 log=$3
  e2e_tray_click "$pid" 3
  e2e_wait_for 5 "the tray menu" e2e_has_popup "$pid" || e2e_fail "no tray menu; log: $(cat "$log")"
  xdotool key a
  e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" ||
    e2e_fail "no logon dialog; log: $(cat "$log")"
  e2e_type_password "$pid" "$password"
  e2e_wait_for 10 "the device list" e2e_has_window "Usb设置" "$pid" ||
    e2e_fail "no device list; log: $(cat "$log")"
  USB_LIST_WINDOW=$(e2e_window "Usb设置" "$pid")
}

# usb_plug_listed PLUG-COMMAND...: plugs a device in (usb_plug or usb_plug_key with their
# arguments) and waits for its line in the open device list. A line shows as a change of the
# window's picture (the trace does not print lists).
usb_plug_listed() {
  local before
  before=$(usb_list_picture)
  "$@"
  e2e_wait_for 10 "a new line in the list" eval '[ "$(usb_list_picture)" != "$before" ]' ||
    e2e_fail "no line for: $*; log: $(cat "$USB_LOG")"
}
usb_list_picture() { xwd -silent -id "$USB_LIST_WINDOW" | md5sum; }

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

# Software security keys for the real program (tests/fido): the preload opens the file
# $USB_SOFT_KEYS/NODE as the key behind the node /dev/NODE. usb_soft_keys DIR sets the folder;
# usb_soft_key_env is what usb_start_varnok then gives the program.
: "${VARNOK_SOFT_KEY_PRELOAD:=$(dirname "$VARNOK_BIN_DIR")/tests/fido/soft-key-preload.so}"
usb_soft_keys() {
  [ -f "$VARNOK_SOFT_KEY_PRELOAD" ] ||
    e2e_fail "no software keys' preload at $VARNOK_SOFT_KEY_PRELOAD (build it first)"
  USB_SOFT_KEYS=$1
  mkdir -p "$USB_SOFT_KEYS"
}
usb_soft_key_env() {
  echo "VARNOK_SOFT_KEYS=$USB_SOFT_KEYS" "LD_PRELOAD=$VARNOK_SOFT_KEY_PRELOAD"
}
# usb_soft_key_new NODE: a key for /dev/NODE that holds no credential yet.
usb_soft_key_new() { printf 'behaviour honest\ndelay-ms 0\n' >"$USB_SOFT_KEYS/$1"; }

# usb_bind_soft_key DB ID NODE VID PID SERIAL: a new software key for /dev/NODE, bound to the
# registered device ID by `varnok-db bind-key` in a testbed of its own, with the key plugged
# in under the device's IDs before it looks. Before the program's testbed starts.
usb_bind_soft_key() {
  local db=$1 id=$2 node=$3 go=$USB_SOFT_KEYS/go testbed
  shift 3
  usb_soft_key_new "$node"
  mkfifo "$go"
  # shellcheck disable=SC2016,SC2046 # the inner script's own words; the environment's words
  usb_start_testbed "$USB_SOFT_KEYS/bind.log" $(usb_soft_key_env) -- \
    bash -c 'read -r _ <"$0" && exec "$@"' "$go" "$VARNOK_BIN_DIR/varnok-db" bind-key "$db" "$id"
  testbed=$USB_TESTBED_PID
  usb_plug_key "$node" "$@"
  echo go >"$go"
  read -r -t 20 -u "${USB_TESTBED[0]}" USB_REPLY || e2e_fail "varnok-db bind-key did not end"
  [ "$USB_REPLY" = "exited 0" ] ||
    e2e_fail "varnok-db bind-key: $USB_REPLY; $(cat "$USB_SOFT_KEYS/bind.log")"
  wait "$testbed" || e2e_fail "the binding's testbed failed"
  rm "$go"
}

# usb_soft_key_as FROM NODE [KEY VALUE]...: the key of node FROM copied to node NODE, with its
# file's lines KEY changed to VALUE ("behaviour bad-signature", "delay-ms 3000").
usb_soft_key_as() {
  local from=$USB_SOFT_KEYS/$1 to=$USB_SOFT_KEYS/$2
  shift 2
  cp "$from" "$to"
  while [ $# -ge 2 ]; do
    sed -i "s/^$1 .*/$1 $2/" "$to"
    shift 2
  done
}
