#!/usr/bin/env bash
# What a bound security key's proof adds to a plug-in, with the real program on a private X
# desktop: a software key (tests/fido) behind an emulated device's key node. Each run plugs
# the bound key into the locked screen and times it from the "add" uevent to the logon
# dialog mapped, then does the same with a registered device that is not bound (no proof),
# each unlocked with the password and pulled out again (usb_cycle_lib.sh). The difference of
# the medians is the proof's share; the software key's own answer, timed alone, is printed
# beside it (bench/fido_probe). The key's node follows its device's uevent by the testbed's
# round trip, as a real key's follows by its driver's and udev's time: the bound key's
# plug-in is also timed from the node's uevent.
#   bench/usb_key_proof.sh [RUNS]      (default 20; VARNOK_BIN_DIR: default build/bin)
# Goal: the proof adds under 20 ms beyond the key's own answer.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/../tests/e2e/usb_lib.sh"
source "$(dirname "$0")/stats.sh"
source "$(dirname "$0")/usb_cycle_lib.sh"
runs=${1:-20}
probe=$(dirname "$VARNOK_BIN_DIR")/bench/fido-proof
[ -x "$probe" ] || e2e_fail "no $probe (build the fido-proof target first)"
e2e_init
e2e_start_desktop

dir=$(e2e_app_dir bench)
bound='USB\VID_0781&PID_5567\4C530001'
usb_key_db "$dir/UsbConfig.mdb" key4711
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_0781&PID_5567\4C530003' >/dev/null
usb_soft_keys "$dir/keys"
usb_bind_soft_key "$dir/UsbConfig.mdb" "$bound" hidraw1 0781 5567 4C530001
# shellcheck disable=SC2046 # the environment's words
usb_start_varnok "$dir" VARNOK_TRACE=1 $(usb_soft_key_env)
pid=$E2E_PID
e2e_wait_for 20 "the start to finish" e2e_ready "$dir" || e2e_fail "not ready: $(cat "$dir/varnok.log")"
usb_cycle_watch

e2e_wait_for 10 "the lock at start" e2e_locked "$pid" || e2e_fail "not locked at start"
bound_us=() node_us=() unbound_us=()
for ((run = 0; run < runs; run++)); do
  usb_cycle key4711 usb_plug_key hidraw1 0781 5567 4C530001
  bound_us+=("${USB_CYCLE_PLUGIN_US[-1]}")
  node_us+=("$(((USB_CYCLE_LOGON_NS - USB_KEY_MONO_NS) / 1000))")
  usb_cycle key4711 usb_plug 0781 5567 4C530003
  unbound_us+=("${USB_CYCLE_PLUGIN_US[-1]}")
done
! grep -q "not proven" "$dir/varnok.log" || e2e_fail "the bound key was refused: $(cat "$dir/varnok.log")"

echo "plug-in of the bound key to logon dialog mapped ($runs runs): $(bench_stats "${bound_us[@]}")"
echo "the same from the key node's uevent: $(bench_stats "${node_us[@]}")"
echo "plug-in of an unbound registered device, the same ($runs runs): $(bench_stats "${unbound_us[@]}")"
alone=$("$probe") || e2e_fail "the software key alone: $alone"
echo "the software key alone: $alone"
answer=$(sed -n 's/^key answer median \([0-9.]*\) ms.*/\1/p' <<<"$alone")
b=$(bench_median 1000 "${bound_us[@]}") u=$(bench_median 1000 "${unbound_us[@]}")
share=$(awk -v b="$b" -v u="$u" 'BEGIN {printf "%.2f", b - u}')
beyond=$(awk -v s="$share" -v a="$answer" 'BEGIN {printf "%.2f", s - a}')
echo "the proof's share of a plug-in (difference of the medians): $share ms," \
  "beyond the key's own answer: $beyond ms"
echo "goal: the proof adds < 20 ms beyond the key's answer: $(bench_below "$beyond" 20)"
