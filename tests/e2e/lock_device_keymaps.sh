#!/usr/bin/env bash
# Grab-breaking keys in a keyboard's own keymap never open the lock either. Each keyboard
# device has a keymap of its own, which the server consults for that device's keys: the
# physical keyboard (Xephyr's) is given one of another layout with XF86Ungrab and
# XF86ClearGrab (grab:break_actions) while the core keymap has none. While locked both are
# pressed on it 20 times, with text after each, while another client races for the keyboard:
# it gets neither the grab nor a key, and the program never loses its grabs. The same after
# that keymap is loaded onto the device again while locked; a keyboard added while locked is
# scrubbed too. At the unlock each keyboard's keymap is what it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
source "$(dirname "$0")/xephyr_lib.sh"
e2e_init
e2e_start_xephyr_desktop

keyboard=$(e2e_physical_keyboard_id)
[ -n "$keyboard" ] || e2e_fail "no physical keyboard: $(xinput list)"
# A device's key actions, and how many of them are "Ungrab" or "ClsGrb" (tests/e2e/key_actions.cpp).
device_keymap() { "$(dirname "$VARNOK_BIN_DIR")/tests/e2e/key-actions" "$1"; }
breaking_actions() { device_keymap "$1" | grep -oiE '86(556e677261|436c73477262)' | wc -l; }
load_breaking_keymap() {
  setxkbmap -layout de -option grab:break_actions -print | xkbcomp -w 0 -i "$1" - "$DISPLAY" 2>/dev/null ||
    e2e_fail "could not load a keymap onto device $1"
}

# The control: with the actions in the device's keymap alone, the server acts on its keys.
[ "$(breaking_actions "$keyboard")" = 0 ] || e2e_fail "the physical keyboard breaks grabs already"
load_breaking_keymap "$keyboard"
[ "$(breaking_actions "$keyboard")" -gt 0 ] || e2e_fail "no grab-breaking action in the device's keymap"
e2e_start_grab_holder
e2e_physical_key ctrl+alt+KP_Multiply
e2e_wait_for 5 "the server to act on the device's key" grep -q "killing their owners" "$E2E_TMP/xephyr.log" ||
  e2e_fail "XF86ClearGrab on the device did nothing: $(cat "$E2E_TMP/xephyr.log")"
before=$(device_keymap "$keyboard")
# The core keymap follows the keyboard typed on last: another's (XTEST's), without the actions.
xdotool key shift

lock_start_locked
lock_start_thief
scrubs() { grep -c '^grab-breaking keys off' "$dir/varnok.log" || true; }
covers() { grep -c '^lock covered' "$dir/varnok.log" || true; }

# press_on_device WHAT: both keys, 10 times each, on the physical keyboard, with text after
# each, while the other client races for the keyboard.
press_on_device() {
  local i n broken=0
  n=$(covers)
  lock_thief_race
  for i in $(seq 10); do
    e2e_physical_key ctrl+alt+KP_Divide
    e2e_physical_type "u$i"
    e2e_physical_key ctrl+alt+KP_Multiply
    e2e_physical_type "c$i"
  done
  # Xephyr reads the last keys from its host a moment later: the race goes on meanwhile.
  e2e_never 2 "the lock gone ($1)" eval '! e2e_alive "$pid" || ! e2e_locked "$pid"' || broken=1
  lock_thief_lost "$1"
  ((broken == 0)) || e2e_fail "the lock broke ($1); log: $(log)"
  [ "$(covers)" = "$n" ] || e2e_fail "the grabs were lost and taken again ($1); log: $(log)"
}
press_on_device "the device's own keymap"
[ "$(breaking_actions "$keyboard")" = 0 ] || e2e_fail "the physical keyboard still breaks grabs"

# The keymap loaded onto that one device again while locked: its actions go as well.
n=$(scrubs)
load_breaking_keymap "$keyboard"
e2e_wait_for 5 "the device's new keymap scrubbed" eval '[ "$(scrubs)" -gt "$n" ]' ||
  e2e_fail "not scrubbed; log: $(log)"
[ "$(breaking_actions "$keyboard")" = 0 ] || e2e_fail "the device's new keymap breaks grabs"
press_on_device "a keymap loaded onto the device while locked"

# A keyboard added while locked (a new master brings a keyboard of its own, with its XTEST
# keyboard) is watched too: a keymap loaded onto it is scrubbed.
xinput create-master e2e-added
e2e_wait_for 5 "the added keyboard" xinput list --id-only "e2e-added XTEST keyboard" ||
  e2e_fail "no keyboard added: $(xinput list)"
added=$(xinput list --id-only "e2e-added XTEST keyboard")
load_breaking_keymap "$added"
e2e_wait_for 5 "the added keyboard's keymap scrubbed" eval '[ "$(breaking_actions "$added")" = 0 ]' ||
  e2e_fail "the keyboard added while locked breaks grabs; log: $(log)"

lock_unlock
same_keymap() { [ "$(device_keymap "$keyboard")" = "$before" ]; }
e2e_wait_for 5 "the device's keymap as it was" same_keymap ||
  e2e_fail "the device's keymap differs after the unlock: $(diff <(echo "$before") <(device_keymap "$keyboard") | head -20)"
e2e_wait_for 5 "the added keyboard's actions back" eval '[ "$(breaking_actions "$added")" -gt 0 ]' ||
  e2e_fail "the added keyboard's actions were not put back"
e2e_log "ok"
