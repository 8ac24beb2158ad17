#!/usr/bin/env bash
# A second master device takes no key while locked. Another client adds an XInput 2 master
# device, attaches the physical keyboard and mouse to it and sets its focus on an xterm: once
# before the lock, which takes both back onto the core masters as it starts, and again while
# locked, which takes them back at once. Nothing typed on the keyboard while locked reaches the
# xterm; F1 on it opens the logon dialog and the password typed on it unlocks. At the unlock
# both go back to the other master, whose focus is still the xterm.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
source "$(dirname "$0")/xephyr_lib.sh"
e2e_init
e2e_start_xephyr_desktop
e2e_start_typing_victim

thief_bin="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/master-thief"
[ -x "$thief_bin" ] || e2e_fail "no master thief at $thief_bin (build it first)"
keyboard=$(e2e_physical_keyboard_id)
mouse=$(e2e_physical_pointer_id)
[ -n "$keyboard" ] && [ -n "$mouse" ] || e2e_fail "no physical devices: $(xinput list)"
steal() {
  "$thief_bin" "$victim" "$keyboard" "$mouse" | grep -qx attached || e2e_fail "the attack failed"
}
# The master a slave device is attached to.
master_of() { xinput list --long "$1" | head -1 | grep -o '\[slave [a-z ]*([0-9]*)\]' | tr -dc 0-9; }
core_keyboard=$(xinput list --id-only "Virtual core keyboard")
core_pointer=$(xinput list --id-only "Virtual core pointer")
on_core() {
  [ "$(master_of "$keyboard")" = "$core_keyboard" ] && [ "$(master_of "$mouse")" = "$core_pointer" ]
}
off_core() {
  [ "$(master_of "$keyboard")" != "$core_keyboard" ] && [ "$(master_of "$mouse")" != "$core_pointer" ]
}
moves() { grep -c "^input device $keyboard moved" "$dir/varnok.log" || true; }

# The attack works here: keys typed on the physical keyboard go to the xterm.
steal
off_core || e2e_fail "the physical devices stay on the core masters"
e2e_physical_type pre
e2e_physical_key Return
e2e_wait_for 10 "the attack's key to reach the xterm" victim_typed_is $'xbefore\npre' ||
  e2e_fail "the xterm got: $(cat "$typed")"

# Before the lock, then while locked: the owner types, then F1 and the password.
lock_start_locked
e2e_physical_type leak1
e2e_physical_key Return
e2e_wait_for 10 "the devices on the core masters" on_core ||
  e2e_fail "the keyboard on $(master_of "$keyboard"); the xterm got: $(od -c "$typed")"
[ "$(moves)" = 1 ] || e2e_fail "the trace does not say so; log: $(log)"
steal
e2e_wait_for 10 "the second move" eval '[ "$(moves)" -ge 2 ]' || e2e_fail "not moved; log: $(log)"
e2e_wait_for 10 "the devices on the core masters again" on_core ||
  e2e_fail "the physical devices are on $(master_of "$keyboard") and $(master_of "$mouse")"
e2e_physical_type leak2
e2e_physical_key Return
e2e_physical_key F1
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" ||
  e2e_fail "F1 opened no dialog; the xterm got: $(od -c "$typed"); log: $(log)"
e2e_await_focus "$(e2e_window "登陆验证" "$pid")"
e2e_physical_type secret
e2e_physical_key Return
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" ||
  e2e_fail "still locked; the xterm got: $(od -c "$typed"); log: $(log)"

# Given back at the unlock: what is typed now goes to the xterm again, after nothing else.
e2e_wait_for 10 "the devices back on the other master" off_core ||
  e2e_fail "still on the core master; log: $(log)"
e2e_physical_type post
e2e_physical_key Return
e2e_wait_for 10 "the xterm's next line" grep -q post "$typed" || e2e_fail "the xterm got: $(cat "$typed")"
victim_typed_is $'xbefore\npre\npost' ||
  e2e_fail "keys typed while locked reached the xterm: $(od -c "$typed")"
e2e_log "keys typed while locked that reached the xterm: 0 of 20"
e2e_log "ok"
