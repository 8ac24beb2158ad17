#!/usr/bin/env bash
# USB event storm figures, with the real program locked on a private X desktop and emulated
# devices (not a test: it prints figures). A device that is not registered is plugged in,
# changed and pulled out until EVENTS uevents have gone out; then the registered key is
# plugged in. The program handles uevents in order, so the logon dialog mapped marks the end
# of the storm's handling.
#   bench/usb_storm.sh [EVENTS]     (default 10000; VARNOK_BIN_DIR: default build/bin)
source "$(dirname "$0")/../tests/e2e/usb_storm_lib.sh"
events=${1:-10000}
storm_start bench
pid=$E2E_PID idle=$STORM_IDLE_KB
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_before=$(ticks "$pid") testbed_before=$(ticks "$USB_TESTBED_PID")

usb_now
start=$USB_MONO_NS
storm_send "$events"
usb_now
sent=$USB_MONO_NS
# Before the logon dialog, whose window takes memory of its own.
peak=$(storm_kb "$pid" VmHWM)
after=$(storm_kb "$pid" VmRSS)
usb_plug 0781 5567 4C530001
e2e_wait_for 60 "the logon dialog" usb_logon_shown "$pid" || e2e_fail "no logon dialog after the storm"
usb_now
handled=$USB_MONO_NS
cpu=$(($(ticks "$pid") - cpu_before)) testbed=$(($(ticks "$USB_TESTBED_PID") - testbed_before))

# The dialog is found by polling every 50 ms, so the handling time may be that much too long.
awk -v n="$STORM_SENT" -v s="$start" -v e="$sent" -v h="$handled" -v cpu="$cpu" \
  -v testbed="$testbed" -v hz="$(getconf CLK_TCK)" 'BEGIN {
  printf "events: %d; sent by the testbed in %.2f s (%.0f/s)\n", n, (e - s) / 1e9, n / ((e - s) / 1e9)
  printf "handled, up to the key'"'"'s logon dialog: %.2f s, %.0f events/s\n", (h - s) / 1e9, (n + 1) / ((h - s) / 1e9)
  printf "program CPU time in the storm: %.2f s, %.0f us per event\n", cpu / hz, cpu / hz / n * 1e6
  printf "testbed CPU time (umockdev making the events): %.2f s\n", testbed / hz
}'
echo "memory (RSS): idle $idle kB, peak $peak kB (+$((peak - idle)) kB), after the storm $after kB (+$((after - idle)) kB)"
