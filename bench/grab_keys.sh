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
rounds=${1:-5}
ms=${2:-1000}
e2e_init
e2e_start_desktop
setxkbmap -option grab:break_actions

probe_bin="$(dirname "$VARNOK_BIN_DIR")/bench/grab-keys-probe"
[ -x "$probe_bin" ] || e2e_fail "no probe at $probe_bin (build the target grab-keys-probe)"
coproc PROBE { exec "$probe_bin"; }
E2E_PIDS+=("$PROBE_PID")
probe() {
  echo "$1" >&"${PROBE[1]}"
  read -r -t 60 -u "${PROBE[0]}" reply || e2e_fail "no answer from the probe to: $1"
}
read -r -t 30 -u "${PROBE[0]}" reply && [ "$reply" = ready ] || e2e_fail "probe: $reply"
probe self
[ "$reply" = "self 1" ] || e2e_fail "the probe does not see the keys it types: $reply"

dir=$(e2e_app_dir bench)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
e2e_device_db "$dir/UsbConfig.mdb" secret IsStartLock 1 IsValidateUsb 0
# Every process of a locker run, by the folder or name it was started from.
locker_pids() {
  case $1 in
    varnok) pgrep -f "^$dir/varnok" || true ;;
    *) pgrep -x "$1" || true; pgrep -f "^/usr/lib(exec)?/xsecurelock/" || true ;;
  esac
}
stop_lockers() { kill -9 $(locker_pids varnok) $(locker_pids i3lock) $(locker_pids xsecurelock) 2>/dev/null || true; }
trap 'E2E_RC=$?; stop_lockers; e2e_cleanup' EXIT
held() { probe held; [ "$reply" = "held 1" ]; }

start_locker() {
  # A killed varnok leaves the keymap without the actions: each round starts from a new one.
  xprop -root -remove _VARNOK_GRAB_BREAK_ACTIONS 2>/dev/null
  setxkbmap -option grab:break_actions
  case $1 in
    varnok) env VARNOK_TRACE=1 "$dir/varnok" >>"$dir/varnok.log" 2>&1 & ;;
    i3lock) i3lock -n -c 000000 >/dev/null 2>&1 & ;;
    xsecurelock) env XSECURELOCK_NO_COMPOSITE=0 xsecurelock >/dev/null 2>&1 & ;;
  esac
  e2e_wait_for 20 "$1 to hold the keyboard" held || e2e_fail "$1 did not grab"
  # The cover and the watchdog of varnok are up once its grab is on the cover.
  [ "$1" != varnok ] || e2e_wait_for 10 "varnok's lock" grep -q '^lock covered' "$dir/varnok.log"
}
stop_locker() {
  # The watchdog first, or it starts the program again.
  [ "$1" != varnok ] || kill -9 $(pgrep -f "^$dir/varnok-watchdog") 2>/dev/null || true
  kill -9 $(locker_pids "$1") 2>/dev/null || true
  e2e_wait_for 10 "$1 to end" eval '[ -z "$(locker_pids "$1")" ]' || e2e_fail "$1 stays"
  : >"$dir/varnok.log"
}

lockers=(varnok)
for other in i3lock xsecurelock; do
  if command -v "$other" >/dev/null; then lockers+=("$other"); else echo "$other: not installed, skipped (apt-get install $other)"; fi
done

printf '%-12s %-12s %22s %14s %10s\n' locker key "uncovered ms (median)" "worst ms" "leaked"
for locker in "${lockers[@]}"; do
  for key in KP_Divide KP_Multiply; do
    values=() leaked=0 sent=0
    for ((i = 1; i <= rounds; i++)); do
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
