#!/usr/bin/env bash
# Grab-breaking keys never open the lock. With the XKB option grab:break_actions the X server
# ends every grab at Ctrl+Alt+KP_Divide (XF86Ungrab) and kills the client holding one at
# Ctrl+Alt+KP_Multiply (XF86ClearGrab). While locked both are pressed again and again with
# text typed after each: the program lives on (no crash, no watchdog cover), the screen stays
# covered and nothing reaches the xterm; the keys leave the keymap before the grabs are asked
# for. A keymap loaded again while locked is scrubbed too; so is the keymap after a crash,
# while the watchdog covers and under the instance it starts. At each unlock the server's
# keymap is exactly what it was before the lock.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

setxkbmap -option grab:break_actions
# The server acts on the keys: XF86ClearGrab ends another client's grab (and its connection),
# so a second client can grab.
e2e_start_grab_holder
xdotool key ctrl+alt+KP_Multiply
e2e_wait_for 5 "the server to act on the key" grep -q "killing their owners" "$E2E_TMP/xvfb.log" ||
  e2e_fail "XF86ClearGrab did nothing: $(cat "$E2E_TMP/xvfb.log")"
e2e_start_grab_holder
kill "$E2E_HOLDER_PID"
# The keymap's text form, and its key actions as the server holds them: the text shows only
# actions written out by hand (tests/e2e/key_actions.cpp).
keymap() {
  xkbcomp -xkb "$DISPLAY" - 2>/dev/null
  "$(dirname "$VARNOK_BIN_DIR")/tests/e2e/key-actions"
}
before=$(keymap)
same_keymap() { [ "$(keymap)" = "$before" ]; }
e2e_start_typing_victim

other_instance() { e2e_newest_instance "$dir/varnok" | grep -vx "$1"; }
scrubs() { grep -c '^grab-breaking keys off' "$dir/varnok.log" || true; }
covers() { grep -c '^lock covered' "$dir/varnok.log" || true; }

lock_start_locked watchdog
# The keys leave the keymap before the grabs are asked for: no key can end a grab once held.
first_line() { grep -n -m1 "^$1" "$dir/varnok.log" | cut -d: -f1; }
off=$(first_line 'grab-breaking keys off')
held=$(first_line 'grab held')
[ -n "$off" ] && [ -n "$held" ] && ((off < held)) ||
  e2e_fail "the grabs were asked for before the keys left the keymap; log: $(log)"

# press_all WHAT: both keys, three times each, with text after each press. The grabs are
# never lost (InputGrab traces "lock covered" each time it takes them again).
press_all() {
  local i n
  n=$(covers)
  for i in 1 2 3; do
    xdotool key ctrl+alt+KP_Divide
    xdotool type "u$i"
    xdotool key ctrl+alt+KP_Multiply
    xdotool type "c$i"
    xdotool key Return
  done
  e2e_never 2 "a lost grab after the keys ($1)" eval \
    '! e2e_alive "$pid" || [ -n "$(lock_watchdog_cover)" ] || ! e2e_locked "$pid"' ||
    e2e_fail "the lock broke ($1); log: $(log)"
  [ "$(covers)" = "$n" ] || e2e_fail "the grabs were lost and taken again ($1); log: $(log)"
}
press_all "at the lock"

# Another client loads the keymap again while locked: its actions go as well.
n=$(scrubs)
setxkbmap -option grab:break_actions
e2e_wait_for 5 "the new keymap scrubbed" eval '[ "$(scrubs)" -gt "$n" ]' || e2e_fail "not scrubbed; log: $(log)"
press_all "after a new keymap"

# A crash while locked: the keymap stays scrubbed under the watchdog and the new instance.
kill -KILL "$pid"
e2e_wait_for 10 "a new instance" eval '[ -n "$(other_instance "$pid")" ]' || e2e_fail "no restart; log: $(log)"
pid=$(other_instance "$pid")
e2e_wait_for 10 "the new instance's lock" e2e_locked "$pid" || e2e_fail "new instance not locked"
e2e_wait_for 10 "the hand-over" eval '[ -z "$(lock_watchdog_cover)" ]' || e2e_fail "the cover stays"
e2e_wait_for 10 "the new instance's grab" eval '[ "$(covers)" -ge 2 ]' || e2e_fail "no grab"
# The old watchdog ends once the new instance holds the grabs.
e2e_wait_for 10 "one watchdog" eval '[ "$(lock_watchdogs | wc -l)" = 1 ]' ||
  e2e_fail "no single watchdog"
press_all "after a crash"

e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_wait_for 5 "the keymap as it was" same_keymap ||
  e2e_fail "the keymap differs after the unlock: $(diff <(echo "$before") <(keymap) | head -20)"
e2e_victim_untouched
e2e_log "ok"
