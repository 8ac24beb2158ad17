#!/usr/bin/env bash
# USB key reaction times, with the real program on a private X desktop and an emulated device
# (not a test: it prints figures). Each run plugs the registered key into the locked screen
# and times from the "add" uevent to the logon dialog mapped; then the password unlocks, and
# it times from pulling the key out (the "remove" uevent) to the lock window mapped again.
# A running xev reports each map as the X server sends it, and the testbed's clock is read
# at once: nothing is polled.
#   bench/usb_plugin.sh [RUNS]      (default 20; VARNOK_BIN_DIR: default build/bin)
# Goal: median plug-in under 20 ms. The Windows program polled for devices once a second (WMI's WITHIN 1).
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/../tests/e2e/usb_lib.sh"
source "$(dirname "$0")/stats.sh"
runs=${1:-20}
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir bench)
usb_key_db "$dir/UsbConfig.mdb" key4711
usb_start_varnok "$dir"
pid=$E2E_PID
e2e_wait_for 20 "the start to finish" e2e_ready "$dir" || e2e_fail "not ready: $(cat "$dir/varnok.log")"

# Windows mapped on the root, the logon dialog and the lock window among them: both are
# override-redirect, so the window manager's client list never shows them.
exec {xev}< <(exec xev -root -event substructure)
E2E_PIDS+=("$!")

# await_map WHAT TEST: reads map events until TEST WINDOW holds for the window mapped; the
# testbed's clock at that event is in USB_MONO_NS.
await_map() {
  local line
  while true; do
    read -r -t 10 -u "$xev" line || e2e_fail "no $1 in run $run"
    [[ $line == MapNotify* ]] || continue
    usb_now
    # The event's second line names the window: "event 0x1e5, window 0x600014, override YES".
    read -r -t 1 -u "$xev" line || e2e_fail "a map event cut short"
    [[ $line =~ window\ (0x[0-9a-f]+) ]] && "$2" "${BASH_REMATCH[1]}" && return 0
  done
}
is_logon() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = 登陆验证 ]; }
is_lock() { [ "$(e2e_lock_window "$pid")" = "$(($1))" ]; }

plugin_us=() pullout_us=()
e2e_wait_for 10 "the lock at start" e2e_locked "$pid" || e2e_fail "not locked at start"
for ((run = 0; run < runs; run++)); do
  # What was mapped before this run is not this run's.
  while read -r -t 0 -u "$xev"; do read -r -u "$xev" _; done
  usb_plug 0781 5567 4C530001
  sent=$USB_MONO_NS
  await_map "logon dialog" is_logon
  plugin_us+=("$(((USB_MONO_NS - sent) / 1000))")

  usb_type_password "$pid" key4711
  e2e_wait_for 10 "the unlock (run $run)" e2e_unlocked "$pid" || e2e_fail "no unlock in run $run"
  while read -r -t 0 -u "$xev"; do read -r -u "$xev" _; done
  usb_unplug
  sent=$USB_MONO_NS
  await_map "lock window" is_lock
  pullout_us+=("$(((USB_MONO_NS - sent) / 1000))")
  e2e_wait_for 10 "the lock (run $run)" e2e_locked "$pid" || e2e_fail "no lock in run $run"
done

echo "plug-in to logon dialog mapped ($runs runs): $(bench_stats "${plugin_us[@]}")"
echo "pull-out to lock window mapped ($runs runs): $(bench_stats "${pullout_us[@]}")"
median=$(bench_median 1000 "${plugin_us[@]}")
echo "the Windows program, polling once a second, answered a plug-in within 1000 ms, 500 ms on average:" \
  "$(awk -v m="$median" 'BEGIN {printf "%.0fx and %.0fx the median here", 1000 / m, 500 / m}')"
echo "goal: median plug-in < 20 ms: $(bench_below "$median" 20)"
