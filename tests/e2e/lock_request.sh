#!/usr/bin/env bash
# `varnok --lock` asks the running instance to lock: the lock covers the screen and holds the
# keyboard, as the lock hot key's does, and the request ends with status 0 (again once
# locked). With no instance running it ends non-zero and says so; an unknown option is
# refused with the usage. Another user cannot reach the instance's socket.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_secret_app app)
log() { cat "$dir/varnok.log"; }

# No instance yet: refused with the message, nothing started.
rc=0
timeout 20 "$dir/varnok" --lock >"$dir/none.out" 2>"$dir/none.err" || rc=$?
[ "$rc" -ne 0 ] || e2e_fail "--lock without an instance ended with 0"
grep -q '没有运行' "$dir/none.err" || e2e_fail "no message without an instance: $(cat "$dir/none.err")"
[ ! -s "$dir/none.out" ] || e2e_fail "--lock wrote to stdout: $(cat "$dir/none.out")"

# An unknown option: the usage, status 2, no start.
rc=0
timeout 20 "$dir/varnok" --frobnicate >/dev/null 2>"$dir/unknown.err" || rc=$?
[ "$rc" -eq 2 ] || e2e_fail "an unknown option ended with $rc"
grep -q -- '--frobnicate' "$dir/unknown.err" && grep -q -- '--lock' "$dir/unknown.err" ||
  e2e_fail "no usage for an unknown option: $(cat "$dir/unknown.err")"

e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"

# Another user, with the way to the socket opened for it, is turned away by the socket's mode.
socket=$(ls "$XDG_RUNTIME_DIR"/varnok-*.sock 2>/dev/null | head -n 1)
[ -n "$socket" ] || e2e_fail "no socket for lock requests in $XDG_RUNTIME_DIR; log: $(log)"
if id nobody >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  chmod 711 "$E2E_TMP" "$XDG_RUNTIME_DIR"
  rc=0
  setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
except PermissionError:
    sys.exit(3)
sys.exit(0 if s.recv(1) else 4)' "$socket" || rc=$?
  chmod 700 "$XDG_RUNTIME_DIR"
  [ "$rc" -eq 3 ] || e2e_fail "another user's request was not turned away (status $rc)"
  e2e_never 1 "a lock asked for by another user" e2e_locked "$pid" ||
    e2e_fail "another user's request locked the screen"
else
  e2e_log "no second user to ask from: that part skipped"
fi

rc=0
timeout 20 "$dir/varnok" --lock >"$dir/lock.out" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "--lock ended with $rc: $(cat "$dir/lock.out"); log: $(log)"
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "--lock did not lock; log: $(log)"
e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" ||
  e2e_fail "no grab; log: $(log)"
e2e_alive "$pid" || e2e_fail "the instance ended"

# Asked again while locked: taken, the lock holds.
rc=0
timeout 20 "$dir/varnok" --lock >"$dir/again.out" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "--lock while locked ended with $rc: $(cat "$dir/again.out")"
e2e_locked "$pid" || e2e_fail "the lock went after a second request"
e2e_log "ok"
