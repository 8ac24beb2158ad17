#!/usr/bin/env bash
# A full repaint of the skin's title bar and frame on the real settings window 480 pixels wide
# (not a test: it prints figures).
#   bench/titlebar_real.sh [RUNS]      (default 20; VARNOK_BIN_DIR: default build/bin)
# Each run gives the window another height at 480 pixels wide with xdotool; the skin draws
# its background, title bar, frame and buttons again on the window's surface. From the
# program's trace: "drawn" is the drawing of one resize (the sum of its `surface drawn`
# lines: the logic's strokes through the painter into the window's image), "painted" the
# copy of the image onto the window that follows.
# Goal: drawn under 1 ms.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
runs=${1:-20}
e2e_init
e2e_start_desktop

dir=$(e2e_secret_app bench)
e2e_start_varnok "$dir" VARNOK_TRACE=1 VARNOK_SHOW_MAIN=1
pid=$E2E_PID
log="$dir/varnok.log"
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start: $(cat "$log")"
e2e_settings_logon "$pid" secret
e2e_wait_for 10 "the settings window" e2e_has_window "Varnok V1.02" "$pid" || e2e_fail "no window"
win=$(e2e_window "Varnok V1.02" "$pid")

resizes() { grep -c "^form resized frmMain 480x" "$log" || true; }
for ((i = 0; i < runs; i++)); do
  n=$(($(resizes) + 1))
  xdotool windowsize "$win" 480 $((300 + i % 2))
  e2e_wait_for 5 "resize $n" eval '[ "$(resizes)" -ge $n ]' || e2e_fail "no resize $n"
  sleep 0.2
done

# Per resize to 480 wide: the sum of the drawing that follows it, and the first paint after.
read -ra drawn <<<"$(awk '/^form resized frmMain 480x/ {if (on) print sum; on = 1; sum = 0; next}
  /^form resized/ {if (on) print sum; on = 0}
  on && /^surface drawn frmMain 480x/ {sum += $NF}
  END {if (on) print sum}' "$log" | tr '\n' ' ')"
read -ra painted <<<"$(awk '/^form resized frmMain 480x/ {want = 1; next}
  want && /^surface painted 480x/ {print $NF; want = 0}' "$log" | tr '\n' ' ')"
echo "title bar repaint at 480 px on the real window, ${#drawn[@]} runs:"
echo "  drawn   $(bench_median 1000 "${drawn[@]}") us median, range $(bench_range 1000 "${drawn[@]}") us"
echo "  painted $(bench_median 1000 "${painted[@]}") us median, range $(bench_range 1000 "${painted[@]}") us"
echo "  goal: drawn under 1 ms: $(bench_below "$(bench_median 1000 "${drawn[@]}")" 1000)"
