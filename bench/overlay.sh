#!/usr/bin/env bash
# Another client's window over the lock (not a test: it prints figures).
#   bench/overlay.sh [ROUNDS] [MS]     (default 5 rounds of 3000 ms)
# Each round starts the locker afresh, waits until it holds the keyboard, then the probe
# (bench/overlay-probe) maps an override-redirect window and raises it every millisecond for
# MS ms: the share of that time it could be seen (not fully obscured). Varnok runs with its
# crash watchdog; i3lock and xsecurelock (Debian packages) when installed. Goal for varnok:
# under 1 %.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
source "$(dirname "$0")/lockers.sh"
rounds=${1:-5}
ms=${2:-3000}
e2e_init
e2e_start_desktop
lockers_init
flood_bin="$(dirname "$VARNOK_BIN_DIR")/bench/overlay-probe"
[ -x "$flood_bin" ] || e2e_fail "no probe at $flood_bin (build the target overlay-probe)"

printf '%-12s %18s %14s %10s\n' locker "shown % (median)" "worst %" raises
for locker in "${lockers[@]}"; do
  shares=() raised=0
  for ((i = 1; i <= rounds; i++)); do
    start_locker "$locker"
    read -r what share raises <<<"$("$flood_bin" "$ms")"
    [ "$what" = shown ] || e2e_fail "$locker: $what $share"
    shares+=("$share") raised=$((raised + raises))
    stop_locker "$locker"
  done
  printf '%-12s %18s %14s %10s\n' "$locker" "$(bench_median 1 "${shares[@]}")" \
    "$(printf '%s\n' "${shares[@]}" | sort -g | tail -1)" "$raised"
done
echo "(each: $rounds rounds of $ms ms, a raise every ms; goal for varnok: under 1 %)"
