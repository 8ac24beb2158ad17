#!/usr/bin/env bash
# The program and its crash watchdog killed with SIGKILL in one command cannot start each other
# again: the screen opens. The lock kept in the state folder makes the next start (by the user
# service, or by hand as here) lock at once, without the database's lock-at-start setting; the
# password unlocks and removes the kept lock. The user service shipped for that restart is
# installed with the program's path and restarts it on failure, its watchdog left running.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop
e2e_start_typing_victim

prefix="$E2E_TMP/prefix"
cmake --install "$(dirname "$VARNOK_BIN_DIR")" --prefix "$prefix" >/dev/null || e2e_fail "cmake --install failed"
unit="$prefix/lib/systemd/user/varnok.service"
[ -f "$unit" ] || e2e_fail "no user service installed"
setting() { sed -n "s/^$1=//p" "$unit"; }
[ "$(setting ExecStart)" = "$prefix/bin/varnok" ] || e2e_fail "ExecStart: $(setting ExecStart)"
[ "$(setting Restart)" = on-failure ] || e2e_fail "Restart: $(setting Restart)"
[ "$(setting KillMode)" = process ] || e2e_fail "KillMode: $(setting KillMode)"
if command -v systemd-analyze >/dev/null; then
  out=$(systemd-analyze verify --user --man=no "$unit" 2>&1) || e2e_fail "systemd-analyze: $out"
  [ -z "$out" ] || e2e_fail "systemd-analyze: $out"
fi

dir=$(e2e_secret_app app)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
e2e_before_cleanup 'kill -KILL $(lock_instances) $(lock_watchdogs) 2>/dev/null || true'
mark="$XDG_STATE_HOME/varnok/locked"
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
e2e_wait_for 20 "the start" e2e_ready "$dir" || e2e_fail "not started; log: $(log)"
xdotool key ctrl+alt+shift+F2
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 10 "the grabs" grep -q '^lock covered' "$dir/varnok.log" || e2e_fail "no grab; log: $(log)"
e2e_wait_for 5 "the watchdog" eval '[ "$(lock_watchdogs | wc -l)" = 1 ]' || e2e_fail "watchdogs: $(lock_watchdogs)"
[ -f "$mark" ] || e2e_fail "the lock is not kept at $mark"

kill -KILL "$pid" $(lock_watchdogs)
e2e_wait_for 10 "both ended" eval '[ -z "$(lock_instances)$(lock_watchdogs)" ]' ||
  e2e_fail "still running: $(lock_instances) $(lock_watchdogs)"
e2e_wait_for 10 "the open screen" e2e_panel_shown || e2e_fail "the panel stays hidden"

# A new log: the lines below are the new start's.
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
e2e_wait_for 20 "the lock at the new start" e2e_locked "$pid" || e2e_fail "the new start is not locked; log: $(log)"
e2e_wait_for 10 "the new start's grabs" grep -q '^lock covered' "$dir/varnok.log" ||
  e2e_fail "no grab at the new start; log: $(log)"
grep -q 'the program ended while locked; it starts locked' "$dir/varnok.log" ||
  e2e_fail "the event log does not say why; log: $(log)"
xdotool type leak
lock_unlock
[ ! -e "$mark" ] || e2e_fail "the kept lock outlives the unlock"
e2e_victim_untouched
e2e_log "ok"
