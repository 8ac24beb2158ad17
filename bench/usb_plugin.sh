#!/usr/bin/env bash
# USB key reaction times, with the real program on a private X desktop and an emulated device
# (not a test: it prints figures). Each run plugs the registered key into the locked screen
# and times from the "add" uevent to the logon dialog mapped; then the password unlocks, and
# it times from pulling the key out (the "remove" uevent) to the lock window mapped again
# (usb_cycle_lib.sh).
#   bench/usb_plugin.sh [RUNS]      (default 20; VARNOK_BIN_DIR: default build/bin)
# Goal: median plug-in under 20 ms. The Windows program polled for devices once a second (WMI's WITHIN 1).
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/../tests/e2e/usb_lib.sh"
source "$(dirname "$0")/stats.sh"
source "$(dirname "$0")/usb_cycle_lib.sh"
runs=${1:-20}
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir bench)
usb_key_db "$dir/UsbConfig.mdb" key4711
usb_start_varnok "$dir"
pid=$E2E_PID
e2e_wait_for 20 "the start to finish" e2e_ready "$dir" || e2e_fail "not ready: $(cat "$dir/varnok.log")"
usb_cycle_watch

e2e_wait_for 10 "the lock at start" e2e_locked "$pid" || e2e_fail "not locked at start"
for ((run = 0; run < runs; run++)); do
  usb_cycle key4711 usb_plug 0781 5567 4C530001
done

echo "plug-in to logon dialog mapped ($runs runs): $(bench_stats "${USB_CYCLE_PLUGIN_US[@]}")"
echo "pull-out to lock window mapped ($runs runs): $(bench_stats "${USB_CYCLE_PULLOUT_US[@]}")"
median=$(bench_median 1000 "${USB_CYCLE_PLUGIN_US[@]}")
echo "the Windows program, polling once a second, answered a plug-in within 1000 ms, 500 ms on average:" \
  "$(awk -v m="$median" 'BEGIN {printf "%.0fx and %.0fx the median here", 1000 / m, 500 / m}')"
echo "goal: median plug-in < 20 ms: $(bench_below "$median" 20)"
