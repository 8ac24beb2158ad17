# Screen lockers side by side for the benchmark scripts: varnok with its crash watchdog, and
# i3lock and xsecurelock (Debian packages) when installed. Source after lib.sh, with a
# desktop up; lockers_init starts the probe that tells whether a locker holds the keyboard
# (bench/grab-keys-probe, full-screen under the lock; its replies through `probe`).

# lockers_init: sets dir (varnok's folder), lockers (those that run here) and the probe.
lockers_init() {
  local probe_bin other
  probe_bin="$(dirname "$VARNOK_BIN_DIR")/bench/grab-keys-probe"
  [ -x "$probe_bin" ] || e2e_fail "no probe at $probe_bin (build the target grab-keys-probe)"
  coproc PROBE { exec "$probe_bin"; }
  E2E_PIDS+=("$PROBE_PID")
  read -r -t 30 -u "${PROBE[0]}" reply && [ "$reply" = ready ] || e2e_fail "probe: $reply"
  dir=$(e2e_app_dir bench)
  cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
  e2e_device_db "$dir/UsbConfig.mdb" secret IsStartLock 1 IsValidateUsb 0
  e2e_before_cleanup stop_lockers
  lockers=(varnok)
  for other in i3lock xsecurelock; do
    if command -v "$other" >/dev/null; then
      lockers+=("$other")
    else
      echo "$other: not installed, skipped (apt-get install $other)"
    fi
  done
}

# probe COMMAND: the probe's answer in $reply.
probe() {
  echo "$1" >&"${PROBE[1]}"
  read -r -t 60 -u "${PROBE[0]}" reply || e2e_fail "no answer from the probe to: $1"
}
held() { probe held; [ "$reply" = "held 1" ]; }

# Every process of a locker's run, by the folder or name it was started from.
locker_pids() {
  case $1 in
    varnok) pgrep -f "^$dir/varnok" || true ;;
    i3lock) pgrep -x i3lock || true ;;
    xsecurelock) pgrep -x xsecurelock || true; pgrep -f "^/usr/lib(exec)?/xsecurelock/" || true ;;
  esac
}
stop_lockers() { kill -9 $(locker_pids varnok) $(locker_pids i3lock) $(locker_pids xsecurelock) 2>/dev/null || true; }

# start_locker NAME: started, and waited for until it holds the keyboard (varnok: on its cover).
start_locker() {
  case $1 in
    varnok) env VARNOK_TRACE=1 "$dir/varnok" >>"$dir/varnok.log" 2>&1 & ;;
    i3lock) i3lock -n -c 000000 >/dev/null 2>&1 & ;;
    xsecurelock) xsecurelock >/dev/null 2>&1 & ;;
  esac
  e2e_wait_for 20 "$1 to hold the keyboard" held || e2e_fail "$1 did not grab"
  [ "$1" != varnok ] || e2e_wait_for 10 "varnok's lock" grep -q '^lock covered' "$dir/varnok.log"
}

# stop_locker NAME: ended for good (varnok's watchdog first, or it starts the program again).
stop_locker() {
  [ "$1" != varnok ] || kill -9 $(pgrep -f "^$dir/varnok-watchdog") 2>/dev/null || true
  kill -9 $(locker_pids "$1") 2>/dev/null || true
  e2e_wait_for 10 "$1 to end" eval '[ -z "$(locker_pids "$1")" ]' || e2e_fail "$1 stays"
  : >"$dir/varnok.log"
}
