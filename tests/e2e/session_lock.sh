#!/usr/bin/env bash
# The session's lock request and the X server's screen saver lock the screen; another
# session's lock request (the same user's other login) does nothing, nor does the session's
# unlock request (only the key and the password open the lock); the password unlocks each
# time and the locked hint follows. The screen saver locks on `xset s activate`
# and after its idle time (`xset s 2 2`); `xset s off` turns the idle lock off.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/session_lib.sh"
session_desktop
# The server's screen saver as Xvfb starts it: off, so only this test turns it on.
xset s off
session_start_app
e2e_wait_for 10 "the session found and the inhibitor held" session_holds 1 ||
  e2e_fail "inhibitors: $(logind inhibitors); log: $(log)"

# Another session's Lock signal is not this one's. It goes out first: the bus delivers one
# sender's signals in order, so by the time this session's own has locked, the other's has come.
logind lock c2
logind lock
e2e_wait_for 10 "the lock on the session's request" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 10 "the locked hint" session_hint_is true || e2e_fail "hint: $(logind hint)"
[ "$(trace_count "session lock request")" = 1 ] || e2e_fail "another session's Lock was taken; log: $(log)"
logind unlock
e2e_never 2 "the unlock on the session's request" e2e_unlocked "$pid" || e2e_fail "Unlock opened the lock"
session_hint_is true || e2e_fail "the hint changed on Unlock"
session_unlock
e2e_wait_for 10 "the unlocked hint" session_hint_is false || e2e_fail "hint: $(logind hint)"

# The screen saver turned on at once.
xset s activate
e2e_wait_for 10 "the lock on xset s activate" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 10 "the locked hint" session_hint_is true || e2e_fail "hint: $(logind hint)"
session_unlock
e2e_wait_for 10 "the unlocked hint" session_hint_is false || e2e_fail "hint: $(logind hint)"

# After 2 s without input; then the idle lock turned off before the unlock stays off.
xset s 2 2
e2e_wait_for 10 "the lock after 2 s idle" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
xset s off
session_unlock
e2e_never 4 "a lock with the screen saver off" e2e_locked "$pid" || e2e_fail "locked with xset s off"
[ "$(trace_count "screensaver on")" -ge 2 ] || e2e_fail "screen saver not traced; log: $(log)"
e2e_log "ok"
