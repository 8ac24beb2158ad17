#!/usr/bin/env bash
# A lock that begins when the X server takes no new client still holds the keyboard on a
# connection no other client can end: the program made its grab connection at the start. Another
# client (client-filler) takes every client slot left, turns the screen saver on (the program
# locks), and while a third (grab-thief) races the lock, ends the X client of the lock's cover
# (XKillClient): the program ends, its watchdog covers and starts it again once slots are free.
# The racing client gets neither the grab nor a key throughout; the password unlocks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_secret_app app)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
e2e_before_cleanup 'kill -KILL $(lock_instances) $(lock_watchdogs) 2>/dev/null || true'
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
e2e_wait_for 20 "the program" e2e_ready "$dir" || e2e_fail "not ready; log: $(log)"
lock_start_thief
lock_keyboard_free || e2e_fail "the keyboard is held before the lock: $reply"

filler_bin="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/client-filler"
[ -x "$filler_bin" ] || e2e_fail "no client filler at $filler_bin (build it first)"
# Through two pipes of its own: the grab thief is this shell's one coprocess.
mkfifo "$E2E_TMP/filler.in" "$E2E_TMP/filler.out"
"$filler_bin" <"$E2E_TMP/filler.in" >"$E2E_TMP/filler.out" &
E2E_PIDS+=("$!")
exec {filler_in}>"$E2E_TMP/filler.in" {filler_out}<"$E2E_TMP/filler.out"
filler() {
  [ -z "$1" ] || echo "$1" >&"$filler_in"
  read -r -t 60 -u "$filler_out" reply || e2e_fail "no answer from the client filler to: $1"
}
filler ""
[[ $reply == full* ]] || e2e_fail "client filler: $reply"
e2e_log "the other client took the $reply slots left"

# Nothing but the log can be looked at now: no tool can connect.
filler saver
e2e_wait_for 10 "the lock's grabs" grep -q '^lock covered' "$dir/varnok.log" ||
  e2e_fail "no lock; log: $(log)"
thief try
[ "$reply" = held ] || e2e_fail "the lock holds no keyboard grab"

lock_thief_race
old=$pid
lock_grabs_before=$(grep -c '^lock covered' "$dir/varnok.log" || true)
filler "kill-cover $pid"
[[ $reply == killed* ]] || e2e_fail "the lock's cover not found: $reply"
e2e_wait_for 5 "the program to end" e2e_gone "$old" || e2e_fail "the program still runs"
e2e_wait_for 5 "the watchdog to cover" grep -q "connection to the display was ended; covering" \
  "$dir/varnok.log" || e2e_fail "the watchdog does not cover; log: $(log)"
filler free
lock_next_instance "$old"
lock_thief_lost "the lock's connection killed with no client slot left"

lock_unlock
e2e_wait_for 5 "the watchdog to end" eval '[ -z "$(lock_watchdogs)" ]' || e2e_fail "the watchdog stays"
e2e_wait_for 5 "the keyboard free" lock_keyboard_free || e2e_fail "the keyboard stays held after the unlock"
e2e_log "ok"
