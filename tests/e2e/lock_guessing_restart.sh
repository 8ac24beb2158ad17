#!/usr/bin/env bash
# Killing the program between tries gives no free ones. Locked with its crash watchdog, three
# wrong passwords, and the program is killed as the fourth one's box maps, while it is up:
# the count of 4 is in the user's state folder (mode 0600) already. The instance the watchdog starts
# goes on with it: one more wrong password is the fifth, with its 4 s wait; the right one
# unlocks once the wait is over and starts the count again.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_secret_app app)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
e2e_db set "$dir/UsbConfig.mdb" IsStartLock 1 >/dev/null
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
stop_restarted() { pkill -f "^$dir/varnok" 2>/dev/null || true; }
e2e_before_cleanup stop_restarted
other_instance() { e2e_newest_instance "$dir/varnok" | grep -vx "$1"; }

kept="$XDG_STATE_HOME/varnok/logon-wait"
# The kept line: "logon-wait 1 FAILURES UNTIL_MS".
kept_field() { awk -v n="$1" '{print $n}' "$kept" 2>/dev/null; }
wrong_box='msgbox frmLogon 16 "错误" "密码错误！！"'
# wrong N: the Nth wrong-password box came, and the guard closed it, as it closes every
# window but the lock's own while locked.
wrong() {
  local n=$1
  e2e_wait_for 10 "box $n" eval '[ "$(e2e_boxes "$dir/varnok.log" "$wrong_box")" -ge "$n" ]' ||
    e2e_fail "no box $n; log: $(log)"
  e2e_wait_for 10 "the guard to close box $n" eval '! e2e_has_window "错误" "$pid"' ||
    e2e_fail "box $n stays"
}

# try PASSWORD: opens the logon dialog over the lock if it is not open, and types PASSWORD.
try() {
  if ! e2e_has_window "登陆验证" "$pid"; then
    e2e_double_click 300 200
    e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" ||
      e2e_fail "no dialog; log: $(log)"
  fi
  e2e_type_password "$pid" "$1"
}

e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" || e2e_fail "no grab"

for n in 1 2 3; do
  try "wrong$n"
  wrong "$n"
done
# The probe kills the program the moment the box maps, before the guard can close it: a count
# written once the box is closed never comes.
e2e_spawn "$VARNOK_STACK_PROBE" await-map "错误" 60 kill >"$E2E_TMP/fourth"
e2e_wait_for 10 "the probe to watch" grep -q watching "$E2E_TMP/fourth" || e2e_fail "no probe"
try wrong4
e2e_wait_for 10 "the fourth box" grep -q "^mapped [0-9]* $pid " "$E2E_TMP/fourth" ||
  e2e_fail "no fourth box of $pid: $(cat "$E2E_TMP/fourth"); log: $(log)"
e2e_wait_for 5 "the program to die" e2e_gone "$pid" || e2e_fail "still alive"
[ "$(e2e_boxes "$dir/varnok.log" "$wrong_box")" = 4 ] || e2e_fail "not the fourth box; log: $(log)"
[ "$(kept_field 3)" = 4 ] || e2e_fail "not kept before the box: $(cat "$kept" 2>&1)"
[ "$(stat -c %a "$kept")" = 600 ] || e2e_fail "readable by others: $(stat -c %a "$kept")"
[ "$(stat -c %a "$(dirname "$kept")")" = 700 ] || e2e_fail "the state folder is open to others"

e2e_wait_for 10 "a new instance" eval '[ -n "$(other_instance "$pid")" ]' ||
  e2e_fail "nothing started again; log: $(log)"
pid=$(other_instance "$pid")
e2e_wait_for 10 "the new instance's lock" e2e_locked "$pid" || e2e_fail "not locked"
e2e_wait_for 10 "the new instance's grab" eval \
  '[ "$(grep -c "^lock covered" "$dir/varnok.log")" -ge 2 ]' || e2e_fail "no grab"

# Wait out what is left of the fourth's 2 s, then the fifth wrong password.
e2e_wait_for 10 "the fourth wait to pass" eval \
  '(( $(date +%s%3N) > $(kept_field 4) ))' || e2e_fail "the wait never ends: $(cat "$kept")"
try wrong5
wrong 5
[ "$(kept_field 3)" = 5 ] || e2e_fail "the count started again: $(cat "$kept")"
left=$(($(kept_field 4) - $(date +%s%3N)))
((left > 0 && left <= 4000)) || e2e_fail "no 4 s wait after the fifth: ${left} ms left"

e2e_wait_for 10 "the fifth wait to pass" eval \
  '(( $(date +%s%3N) > $(kept_field 4) ))' || e2e_fail "the wait never ends"
try secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
[ "$(cat "$kept")" = "logon-wait 1 0 0" ] || e2e_fail "the count stays: $(cat "$kept")"
e2e_log "ok"
