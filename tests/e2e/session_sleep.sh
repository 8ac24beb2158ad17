#!/usr/bin/env bash
# Sleep with a login manager (a mock on a private bus). A delay inhibitor is held from the
# start. The system about to sleep locks the screen, and the inhibitor goes only once the
# lock cover is up and the keyboard and pointer are grabbed on it; after the resume a new one
# is held. The session's locked hint follows the lock and the password's unlock. A sleep
# while locked goes on at once. A lock that cannot hold (another client keeps the keyboard)
# lets sleep go on just before the login manager's limit, not earlier, and says why.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/session_lib.sh"
# Sleep waits at most 2 s: the program lets it go 1.8 s after it was told.
session_desktop 2000000
session_start_app

e2e_wait_for 10 "the inhibitor held after the start" session_holds 1 ||
  e2e_fail "inhibitors: $(logind inhibitors); log: $(log)"
e2e_unlocked "$pid" || e2e_fail "locked at the start"

# About to sleep: covered and grabbed before the inhibitor goes.
logind sleep true >/dev/null
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "sleep did not lock; log: $(log)"
e2e_wait_for 10 "the inhibitor released" session_holds 0 || e2e_fail "still held; log: $(log)"
covered=$(trace_ns "lock covered") go_on=$(trace_ns "sleep go-on")
[ -n "$covered" ] && [ -n "$go_on" ] || e2e_fail "no covered or go-on line; log: $(log)"
((covered <= go_on)) || e2e_fail "released $(((covered - go_on) / 1000)) us before the lock held"
e2e_wait_for 10 "the locked hint" session_hint_is true || e2e_fail "hint: $(logind hint)"

# Resumed: a new inhibitor for the next sleep; the password unlocks and the hint follows.
logind sleep false >/dev/null
e2e_wait_for 10 "a new inhibitor after the resume" session_holds 1 ||
  e2e_fail "inhibitors: $(logind inhibitors); log: $(log)"
[ "$(trace_count "sleep inhibit")" = 2 ] || e2e_fail "not a second inhibitor; log: $(log)"
e2e_locked "$pid" || e2e_fail "the resume unlocked"
session_unlock
e2e_wait_for 10 "the unlocked hint" session_hint_is false || e2e_fail "hint: $(logind hint)"

# Already locked (the lock hot key): sleep goes on at once, under the same lock, with no wait
# for the deadline and nothing said of a lock that did not hold.
xdotool key ctrl+alt+shift+F2
e2e_wait_for 10 "the hot key's lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 10 "the hot key's grab" eval '[ "$(trace_count "lock covered")" = 2 ]' || e2e_fail "no grab"
session_sleep_and_resume
[ "$(trace_count "lock covered")" = 2 ] || e2e_fail "locked anew; log: $(log)"
! grep -q 'sleep: the lock did not hold' "$dir/varnok.log" ||
  e2e_fail "the sleep waited for the deadline under a lock that held; log: $(log)"
session_unlock

# Another client holds the keyboard and the pointer: the lock cannot hold, and sleep goes
# on at the program's deadline, never before, with the reason in the event log.
e2e_start_grab_holder
logind sleep true >/dev/null
e2e_wait_for 10 "the lock window" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 10 "the release at the deadline" session_holds 0 || e2e_fail "still held; log: $(log)"
prepared=$(trace_ns "prepare for sleep") go_on=$(trace_ns "sleep go-on")
(((go_on - prepared) / 1000000 >= 1800)) ||
  e2e_fail "released $(((go_on - prepared) / 1000000)) ms after the signal, before the deadline"
grep -Eq ': sleep: the lock did not hold within [0-9]+ ms \(keyboard or pointer not grabbed: another client holds a grab\); sleep goes on$' \
  "$dir/varnok.log" || e2e_fail "no reason logged; log: $(log)"
kill "$E2E_HOLDER_PID"
e2e_wait_for 10 "the grab once free" eval '[ "$(trace_count "lock covered")" -ge 3 ]' || e2e_fail "no grab"
logind sleep false >/dev/null
e2e_wait_for 10 "the next inhibitor" session_holds 1 || e2e_fail "not held again; log: $(log)"
session_unlock
e2e_log "ok"
