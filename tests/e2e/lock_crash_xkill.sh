#!/usr/bin/env bash
# Connections killed by another client (XKillClient, here xkill) never free the keyboard.
# Another client (grab-thief) races the lock throughout: every millisecond it takes the focus,
# types a key and tries the keyboard grab. First the program's own X connection is killed
# (xkill on its lock window): the program ends, the watchdog starts it again. Then the
# watchdog's connection is killed while the program is alive and locked (it connects again),
# and the program is killed with SIGKILL (again, up to 5 times, until the attack has seen the
# cover) while the watchdog's cover is killed each time it shows and keys are typed: the
# watchdog starts the program again and covers again on a new connection, and the instance it
# started takes over. The other client never gets the grab and no key reaches it or the xterm;
# the password unlocks, and then the keyboard is free.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
lock_start_watched

lock_start_thief
thief try
[ "$reply" = held ] || e2e_fail "the lock holds no keyboard grab"
lock_thief_race

# The program's connection: the X server ends it, and lets its grabs go, at once.
old=$pid
lock_grabs_before=$(grep -c '^lock covered' "$dir/varnok.log" || true)
xkill -id "$lock" >/dev/null
lock_next_instance "$old"
e2e_wait_for 5 "the program whose connection was killed to end" e2e_gone "$old" ||
  e2e_fail "it still runs"
lock_thief_lost "the program's connection killed"
lock_thief_race
e2e_wait_for 5 "one watchdog" eval '[ "$(lock_watchdogs | wc -l)" = 1 ]' ||
  e2e_fail "watchdogs: $(lock_watchdogs)"

# Its cover, mapped or not.
watchdog_windows() { xdotool search --name '^varnok-watchdog$' 2>/dev/null || true; }
first=$(watchdog_windows)
[ -n "$first" ] || e2e_fail "the watchdog has no window"
reconnects() { grep -c "connection to the display was lost; connecting again" "$dir/varnok.log" || true; }
before=$(reconnects)
xkill -id "$first" >/dev/null
# The new connection may get the same window id: the watchdog says it connected again.
e2e_wait_for 5 "the watchdog's new connection" eval \
  '[ "$(reconnects)" -gt "$before" ] && [ -n "$(watchdog_windows)" ]' ||
  e2e_fail "no new connection; log: $(log)"
[ "$(lock_watchdogs | wc -l)" = 1 ] || e2e_fail "watchdogs: $(lock_watchdogs)"

# The attack: every cover of the watchdog that shows is killed, until the instance the
# watchdog started holds the grabs; keys are typed meanwhile.
kills="$E2E_TMP/kills"
: >"$kills"
attack() {
  local cover
  while :; do
    for cover in $(lock_watchdog_cover); do
      xkill -id "$cover" >/dev/null 2>&1 && echo "$cover" >>"$kills"
    done
  done
}
e2e_spawn attack
attacker=$E2E_PID
taken_over() {
  local new
  new=$(lock_instances | grep -vx "$old" | tail -1)
  [ -n "$new" ] && lock_up "$new" &&
    [ "$(grep -c '^lock covered' "$dir/varnok.log")" -gt "$lock_grabs_before" ]
}
# The watchdog covers only until the new instance takes over, which may be too short a time
# for the attack to see its cover: the instance is killed again then, up to 5 times.
for round in 1 2 3 4 5; do
  old=$pid
  lock_signal KILL
  deadline=$(($(date +%s) + 20 * ${E2E_PATIENCE:-4}))
  until taken_over; do
    (($(date +%s) < deadline)) || e2e_fail "no instance took over; log: $(log)"
    xdotool type leak
    [ -n "$(lock_watchdogs)" ] || e2e_fail "no watchdog runs"
  done
  # Once more while the hand-over ends.
  sleep 1
  lock_next_instance "$old"
  [ -s "$kills" ] && break
done
kill "$attacker"
e2e_log "the watchdog's cover was killed $(wc -l <"$kills") times in $round rounds"
[ -s "$kills" ] || e2e_fail "the attack never found the watchdog's cover"
lock_thief_lost "the watchdog's connections killed"
lock_unlock
e2e_wait_for 5 "the watchdog to end" eval '[ -z "$(lock_watchdogs)" ]' || e2e_fail "the watchdog stays"
e2e_wait_for 5 "the keyboard free" lock_keyboard_free || e2e_fail "the keyboard stays held after the unlock"
e2e_victim_untouched
e2e_log "ok"
