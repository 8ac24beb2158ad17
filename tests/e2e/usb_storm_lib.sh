# USB event storms for the storm test and bench/usb_storm.sh, on top of lib.sh and usb_lib.sh
# (sourced here): the program locked inside the USB testbed, thousands of plug, change and
# unplug uevents in a burst, and the program's memory as the kernel counts it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/usb_lib.sh"

: "${VARNOK_UEVENT_BACKPRESSURE:=$(dirname "$VARNOK_USB_TESTBED")/uevent-backpressure.so}"

# storm_start NAME: a private desktop and the program in the testbed, started locked with USB
# checking and locking on pull-out (usb_key_db, password key4711); its id in E2E_PID, its
# folder in STORM_DIR, its memory after one round of events in STORM_IDLE_KB. The testbed's sends wait for room in the program's uevent queue
# (uevent_backpressure.cpp), so a storm goes as fast as the program reads.
storm_start() {
  e2e_init
  e2e_start_desktop
  [ -f "$VARNOK_UEVENT_BACKPRESSURE" ] || e2e_fail "no $VARNOK_UEVENT_BACKPRESSURE (build the tests first)"
  STORM_DIR=$(e2e_app_dir "$1")
  usb_key_db "$STORM_DIR/UsbConfig.mdb" key4711
  usb_start_varnok "$STORM_DIR" LD_PRELOAD="$VARNOK_UEVENT_BACKPRESSURE"
  e2e_wait_for 20 "the start to finish" e2e_ready "$STORM_DIR" || e2e_fail "not ready; log: $(cat "$USB_LOG")"
  e2e_wait_for 10 "the lock at start" e2e_locked "$E2E_PID" || e2e_fail "not locked at start; log: $(cat "$USB_LOG")"
  # One round first, so what a device's first events allocate once is in the idle figure.
  storm_send 1
  sleep 1
  STORM_IDLE_KB=$(storm_kb "$E2E_PID" VmRSS)
}

# storm_send EVENTS: a device that is not registered is plugged in, changed STORM_CHANGES
# times (default 18) and pulled out, over and over, until EVENTS uevents have gone out
# (rounded up to whole rounds); STORM_SENT holds the number sent. Commands go in batches of
# about 300, not one round trip per event; every reply is read and checked.
storm_send() {
  local events=$1 sent=0 n i reply per=$((${STORM_CHANGES:-18} + 2))
  while ((sent < events)); do
    n=$(((events - sent + per - 1) / per))
    ((n > 300 / per)) && n=$((300 / per))
    for ((i = 0; i < n; i++)); do
      printf 'plug abcd 0001 STORM1\n'
      printf 'change\n%.0s' $(seq "${STORM_CHANGES:-18}")
      printf 'unplug\n'
    done >&"${USB_TESTBED[1]}"
    for ((i = 0; i < n * per; i++)); do
      read -r -t 20 -u "${USB_TESTBED[0]}" reply || e2e_fail "the testbed stopped answering in the storm; log: $(cat "$USB_LOG")"
      case $reply in
      add* | change* | remove*) ;;
      *) e2e_fail "USB testbed in the storm: $reply; program log: $(cat "$USB_LOG")" ;;
      esac
    done
    sent=$((sent + n * per))
  done
  STORM_SENT=$sent
}

# storm_kb PID FIELD: a memory figure of the process in kB (VmRSS now, VmHWM its peak).
storm_kb() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }
