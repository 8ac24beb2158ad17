#!/usr/bin/env bash
# A program killed while locked takes its sleep inhibitor along: the crash watchdog (which
# outlives it) holds no copy of its descriptor, and the instance it starts again holds its
# own, so the login manager lists exactly one.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/session_lib.sh"
session_desktop
dir=$(e2e_app_dir app)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
e2e_device_db "$dir/UsbConfig.mdb" secret IsValidateUsb 0
e2e_start_varnok "$dir" VARNOK_TRACE=1 XDG_SESSION_ID=c1
pid=$E2E_PID
# Programs the watchdog starts are not this script's children: stopped by name at the end.
stop_restarted() { pkill -f "^$dir/varnok" 2>/dev/null || true; }
e2e_before_cleanup stop_restarted

# Held first, then locked: the watchdog starts with the lock, while the inhibitor is open.
e2e_wait_for 20 "the inhibitor" session_holds 1 || e2e_fail "inhibitors: $(logind inhibitors); log: $(log)"
logind lock
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 10 "the watchdog" pgrep -f "^$dir/varnok-watchdog" || e2e_fail "no watchdog; log: $(log)"

kill -KILL "$pid"
e2e_wait_for 5 "the program to die" e2e_gone "$pid" || e2e_fail "still alive"
e2e_wait_for 10 "a new instance" eval '[ -n "$(e2e_newest_instance "$dir/varnok" | grep -vx "$pid")" ]' ||
  e2e_fail "nothing started again; log: $(log)"
pid=$(e2e_newest_instance "$dir/varnok")
e2e_wait_for 10 "the new instance's lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
# Every instance writes to the first one's log (the watchdog hands its output on).
e2e_wait_for 10 "the new instance's inhibitor" eval '[ "$(trace_count "sleep inhibit")" = 2 ]' ||
  e2e_fail "no new inhibitor; log: $(log)"
session_holds 1 || e2e_fail "$(session_inhibitors) inhibitors held after the restart: $(logind inhibitors)"

# The new instance's inhibitor works: sleep waits for its lock, and the password unlocks.
session_sleep_and_resume
session_unlock
e2e_wait_for 10 "the unlocked hint" session_hint_is false || e2e_fail "hint: $(logind hint)"
e2e_log "ok"
