# The plug-in benchmarks' cycle, on top of tests/e2e/lib.sh and usb_lib.sh, with the program
# started in the USB testbed ($pid) and locked: plug a key in, time it to the logon dialog
# mapped, unlock with the password, pull the key out and time it to the lock window mapped.
# A running xev reports each map as the X server sends it, and the testbed's clock is read
# at once: nothing is polled.

# usb_cycle_watch: starts the watch of the windows mapped on the root, the logon dialog and
# the lock window among them (both are override-redirect, so the window manager's client list
# never shows them).
usb_cycle_watch() {
  exec {USB_CYCLE_XEV}< <(exec xev -root -event substructure)
  E2E_PIDS+=("$!")
}

# usb_cycle_await_map WHAT TEST: reads map events until TEST WINDOW holds for the window
# mapped; the testbed's clock at that event is in USB_MONO_NS.
usb_cycle_await_map() {
  local line
  while true; do
    read -r -t 10 -u "$USB_CYCLE_XEV" line || e2e_fail "no $1"
    [[ $line == MapNotify* ]] || continue
    usb_now
    # The event's second line names the window: "event 0x1e5, window 0x600014, override YES".
    read -r -t 1 -u "$USB_CYCLE_XEV" line || e2e_fail "a map event cut short"
    [[ $line =~ window\ (0x[0-9a-f]+) ]] && "$2" "${BASH_REMATCH[1]}" && return 0
  done
}
usb_cycle_is_logon() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = 登陆验证 ]; }
usb_cycle_is_lock() { [ "$(e2e_lock_window "$pid")" = "$(($1))" ]; }
# What was mapped before now is not the next measurement's.
usb_cycle_flush() { while read -r -t 0 -u "$USB_CYCLE_XEV"; do read -r -u "$USB_CYCLE_XEV" _; done; }

# usb_cycle PASSWORD PLUG-COMMAND...: one cycle; PLUG-COMMAND plugs the key in (usb_plug or
# usb_plug_key with its arguments). The microseconds from the key's uevent to each window
# mapped are added to USB_CYCLE_PLUGIN_US and USB_CYCLE_PULLOUT_US; the testbed's clock at
# the logon dialog's map is in USB_CYCLE_LOGON_NS.
USB_CYCLE_PLUGIN_US=() USB_CYCLE_PULLOUT_US=()
usb_cycle() {
  local password=$1 sent
  shift
  usb_cycle_flush
  "$@"
  sent=$USB_MONO_NS
  usb_cycle_await_map "logon dialog after: $*" usb_cycle_is_logon
  USB_CYCLE_LOGON_NS=$USB_MONO_NS
  USB_CYCLE_PLUGIN_US+=("$(((USB_MONO_NS - sent) / 1000))")

  usb_type_password "$pid" "$password"
  e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "no unlock after: $*"
  usb_cycle_flush
  usb_unplug
  sent=$USB_MONO_NS
  usb_cycle_await_map "lock window after pulling out: $*" usb_cycle_is_lock
  USB_CYCLE_PULLOUT_US+=("$(((USB_MONO_NS - sent) / 1000))")
  e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "no lock after pulling out: $*"
}
