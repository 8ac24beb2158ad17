# Helpers of the lock tests, on top of lib.sh.

# lock_start_locked: the program with password "secret", started locked with password logon
# allowed, and waited for until its lock window covers the screen. Sets dir, pid and lock
# (the lock window); log prints the program's output. Keys go to the lock from then on: it
# holds the keyboard.
lock_start_locked() {
  dir=$(e2e_secret_app app)
  e2e_db set "$dir/UsbConfig.mdb" IsStartLock 1 >/dev/null
  e2e_start_varnok "$dir" VARNOK_TRACE=1
  pid=$E2E_PID
  e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
  lock=$(e2e_lock_window "$pid")
  e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" ||
    e2e_fail "no grab; log: $(log)"
}
log() { cat "$dir/varnok.log"; }
