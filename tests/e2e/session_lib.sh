# Helpers of the session tests, on top of lib.sh: a private bus standing in for the system
# bus, a mock login manager on it (python3-dbusmock's logind template, driven by
# logind_mock.py), and the program started with that bus.

# session_start_bus: a private dbus-daemon (E2E_BUS_PID); DBUS_SYSTEM_BUS_ADDRESS points at it.
session_start_bus() {
  local socket="$E2E_TMP/system_bus"
  e2e_spawn dbus-daemon --session --nofork --address="unix:path=$socket" >"$E2E_TMP/bus.log" 2>&1
  E2E_BUS_PID=$E2E_PID
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$socket"
  e2e_wait_for 10 "the private bus" test -S "$socket" || e2e_fail "no dbus-daemon"
}

# logind ARGS...: logind_mock.py with Debian's interpreter (the first python3 on PATH may be
# one without Debian's modules).
logind() { /usr/bin/python3 "$E2E_REPO/tests/e2e/logind_mock.py" "$@"; }

# session_start_logind [DELAY_USEC]: the mock login manager (E2E_LOGIND_PID) with session c1,
# set up, and InhibitDelayMaxUSec when given.
session_start_logind() {
  e2e_spawn /usr/bin/python3 -m dbusmock --template logind --system >>"$E2E_TMP/logind.log" 2>&1
  E2E_LOGIND_PID=$E2E_PID
  e2e_wait_for 10 "the mock login manager" logind ready || e2e_fail "no mock: $(cat "$E2E_TMP/logind.log")"
  logind setup "$@" || e2e_fail "mock not set up: $(cat "$E2E_TMP/logind.log")"
}

# session_desktop [DELAY_USEC]: the test's folder, the private desktop, the private bus and the
# mock login manager.
session_desktop() {
  e2e_init
  e2e_start_desktop
  session_start_bus
  session_start_logind "$@"
}

# session_inhibitors: how many sleep delay inhibitors of Varnok the login manager lists.
session_inhibitors() { logind inhibitors | grep -cx 'sleep Varnok delay' || true; }
session_holds() { [ "$(session_inhibitors)" = "${1:-1}" ]; }
session_hint_is() { [ "$(logind hint)" = "$1" ]; }

# session_start_app [DB SETTINGS...]: the program with password "secret", password logon,
# tracing, in session c1 of the private bus; sets dir, pid; log prints its output.
session_start_app() {
  dir=$(e2e_secret_app app)
  while (($# >= 2)); do
    e2e_db set "$dir/UsbConfig.mdb" "$1" "$2" >/dev/null
    shift 2
  done
  e2e_start_varnok "$dir" VARNOK_TRACE=1 XDG_SESSION_ID=c1
  pid=$E2E_PID
  e2e_wait_for 20 "the start" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
}
log() { cat "$dir/varnok.log"; }

# trace_ns LINE_START [N]: the ns of the Nth (default last) trace line that starts so.
trace_ns() {
  grep "^$1 [0-9]*$" "$dir/varnok.log" | awk -v n="${2:-0}" '{a[NR] = $NF} END {print a[n ? n : NR]}'
}
trace_count() { grep -c "^$1" "$dir/varnok.log" || true; }

# session_sleep_and_resume: a sleep locks (or finds the screen locked) and lets the inhibitor
# go; the resume takes the next one.
session_sleep_and_resume() {
  logind sleep true >/dev/null
  e2e_wait_for 10 "the lock before sleep" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
  e2e_wait_for 10 "the inhibitor released" session_holds 0 || e2e_fail "still held; log: $(log)"
  logind sleep false >/dev/null
  e2e_wait_for 10 "the next inhibitor" session_holds 1 || e2e_fail "not held again; log: $(log)"
}

# session_unlock: the logon dialog by a double-click and the password; waits for the unlock.
session_unlock() {
  e2e_double_click 300 200
  e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
  e2e_type_password "$pid" secret
  e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
}
