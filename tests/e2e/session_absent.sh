#!/usr/bin/env bash
# Without a login manager the program runs as before, and one event log line says what is
# missing: no system bus, or a bus without the login manager. A login manager that comes
# later, or leaves and comes back, is met: a new inhibitor is held and sleep locks again. The
# bus itself going away never ends the program: the lock hot key still locks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/session_lib.sh"
e2e_init
e2e_start_desktop
xset s off
lines() { grep -c ": $1" "$dir/varnok.log" || true; }
hotkey_lock_unlock() {
  # Its icon docked: the program's event loop runs and its hot keys are registered.
  e2e_wait_for 10 "the tray icon" e2e_tray_docked "$pid" || e2e_fail "no tray icon; log: $(log)"
  xdotool key ctrl+alt+shift+F2
  e2e_wait_for 10 "the hot key's lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
  session_unlock
}

# No system bus at all: one line; the hot key and the screen saver lock as before.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$E2E_TMP/no_bus"
session_start_app
e2e_wait_for 10 "the missing bus logged" grep -q ': session: no system bus' "$dir/varnok.log" ||
  e2e_fail "nothing logged; log: $(log)"
hotkey_lock_unlock
xset s activate
e2e_wait_for 10 "the screen saver's lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
session_unlock
[ "$(lines session:)" = 1 ] || e2e_fail "not one line; log: $(log)"
kill "$pid"
e2e_wait_for 10 "the end" e2e_gone "$pid" || e2e_fail "did not end"
rm -rf "$dir"

# A bus without the login manager: one line, and the program waits for it.
session_start_bus
session_start_app
e2e_wait_for 10 "the missing login manager logged" \
  grep -q ': session: no login manager (org.freedesktop.login1) on the system bus' "$dir/varnok.log" ||
  e2e_fail "nothing logged; log: $(log)"
[ "$(lines session:)" = 1 ] || e2e_fail "not one line; log: $(log)"
session_start_logind
e2e_wait_for 10 "the inhibitor once the login manager comes" session_holds 1 ||
  e2e_fail "inhibitors: $(logind inhibitors); log: $(log)"

# The login manager restarts: the program lives on and holds the new one's sleep.
kill "$E2E_LOGIND_PID"
e2e_wait_for 10 "the login manager gone" eval '! logind ready' || e2e_fail "the mock stays"
e2e_wait_for 10 "the leaving logged" grep -q ': session: the login manager left' "$dir/varnok.log" ||
  e2e_fail "nothing logged; log: $(log)"
session_start_logind
e2e_wait_for 10 "a new inhibitor after the restart" session_holds 1 ||
  e2e_fail "inhibitors: $(logind inhibitors); log: $(log)"
e2e_alive "$pid" || e2e_fail "the program ended with the login manager"
session_sleep_and_resume
logind lock
e2e_never 1 "a second lock window" eval '[ "$(trace_count "lock covered")" -gt 1 ]' || e2e_fail "locked anew"
session_unlock
e2e_wait_for 10 "the unlocked hint" session_hint_is false || e2e_fail "hint: $(logind hint)"

# The bus goes: the program lives on, and the hot key locks and the password unlocks.
kill "$E2E_BUS_PID"
e2e_never 2 "the end of the program" e2e_gone "$pid" || e2e_fail "the program ended with the bus; log: $(log)"
hotkey_lock_unlock
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
