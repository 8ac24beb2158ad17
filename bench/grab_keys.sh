#!/usr/bin/env bash
# Grab-breaking keys against screen lockers on a private X desktop (not a test: it prints
# figures).   bench/grab_keys.sh [ROUNDS] [MS]   (default 5 rounds, 1000 ms each)
# The keymap gets the XKB option grab:break_actions. Each round starts the locker afresh,
# waits until it holds the keyboard, then the probe (bench/grab-keys-probe, another client
# with a full-screen window under the lock) presses Ctrl+Alt+KP_Divide (XF86Ungrab: the
# server ends every grab) or Ctrl+Alt+KP_Multiply (XF86ClearGrab: it kills the client holding
# one) and for MS ms types a key every 0.5 ms and tries to grab the keyboard itself: the time
# its grab succeeds is time uncovered, the keys that reach it leaked. Varnok runs with its
# crash watchdog; i3lock and xsecurelock (Debian packages) run when installed, else are
# skipped. Goal for varnok: 0 ms uncovered and 0 keys leaked under both keys.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
source "$(dirname "$0")/lockers.sh"
rounds=${1:-5}
ms=${2:-1000}
e2e_init
e2e_start_desktop
setxkbmap -option grab:break_actions

lockers_init
probe self
[ "$reply" = "self 1" ] || e2e_fail "the probe does not see the keys it types: $reply"

printf '%-12s %-12s %22s %14s %10s\n' locker key "uncovered ms (median)" "worst ms" "leaked"
for locker in "${lockers[@]}"; do
  for key in KP_Divide KP_Multiply; do
    values=() leaked=0 sent=0
    for ((i = 1; i <= rounds; i++)); do
      # A killed varnok leaves the keymap without the actions: each round loads it anew.
      xprop -root -remove _VARNOK_GRAB_BREAK_ACTIONS 2>/dev/null || true
      setxkbmap -option grab:break_actions
      start_locker "$locker"
      probe "press $key $ms"
      read -r what us keys typed <<<"$reply"
      [ "$what" = done ] || e2e_fail "$locker $key: $reply"
      values+=("$us") leaked=$((leaked + keys)) sent=$((sent + typed))
      stop_locker "$locker"
    done
    name=$([ "$key" = KP_Divide ] && echo XF86Ungrab || echo XF86ClearGrab)
    printf '%-12s %-12s %22s %14s %10s\n' "$locker" "$name" "$(bench_median 1000 "${values[@]}")" \
      "$(printf '%s\n' "${values[@]}" | sort -g | tail -1 | awk '{printf "%.2f", $1 / 1000}')" \
      "$leaked/$sent"
  done
done
echo "(each: $rounds rounds of $ms ms, a key typed every 0.5 ms; goal for varnok: 0 ms and 0 keys)"
