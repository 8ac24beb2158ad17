#!/usr/bin/env bash
# The global hot keys on a real desktop, with an xterm holding the focus: the program hot
# key opens the logon dialog (once, however often it is pressed) and never reaches the
# xterm; the right password after one press opens the settings window. The lock hot key locks at once, also
# with Caps Lock on. While locked both do nothing; a double-click and the password unlock.
# A new keyboard map that puts F1 on another key: the hot key moves along with it.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

# Whatever reaches the xterm ends up in $typed, a line at a time.
e2e_start_victim

dir=$(e2e_secret_app app)
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
presses() { grep -c "^hotkey $1 " "$dir/varnok.log" || true; }
dialogs() { xdotool search --all --onlyvisible --pid "$pid" --name '^登陆验证$' 2>/dev/null | wc -l; }

# The program hot key, pressed in the xterm.
e2e_key "$victim" ctrl+alt+shift+F1
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
dialog=$(e2e_window "登陆验证" "$pid")
e2e_wait_for 5 "the dialog to have the focus" e2e_focused "$dialog" || e2e_fail "dialog not focused"
xdotool key ctrl+alt+shift+F1
e2e_wait_for 5 "the second press" eval '[ "$(presses 1001)" = 2 ]' || e2e_fail "second press not seen"
[ "$(dialogs)" = 1 ] || e2e_fail "a second press opened $(dialogs) dialogs"
# Two requests pending make the password unlock, not open the settings: cancel, ask once.
xdotool key Escape
e2e_wait_for 5 "the dialog to go" eval '! e2e_has_window "登陆验证" "$pid"' || e2e_fail "Esc left the dialog"
xdotool key ctrl+alt+shift+F1
e2e_wait_for 10 "the logon dialog again" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog"
dialog=$(e2e_window "登陆验证" "$pid")
e2e_wait_for 5 "the dialog to have the focus" e2e_focused "$dialog" || e2e_fail "dialog not focused"
xdotool type secret
xdotool key Return
e2e_wait_for 10 "the settings window" e2e_has_window "Varnok V1.02" "$pid" ||
  e2e_fail "no settings window after the password; log: $(log)"
e2e_keep_shot "$(e2e_screenshot hotkeys-settings)"
e2e_key "$(e2e_window "Varnok V1.02" "$pid")" Escape
e2e_wait_for 5 "the settings window to hide" eval '! e2e_has_window "Varnok V1.02" "$pid"'

# The lock hot key with Caps Lock on.
xdotool key Caps_Lock
xdotool key ctrl+alt+shift+F2
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "the lock hot key did not lock; log: $(log)"
e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" || e2e_fail "no grab"
xdotool key Caps_Lock

# While locked the presses arrive (through the lock's keyboard grab) and do nothing.
xdotool key ctrl+alt+shift+F1 ctrl+alt+shift+F2
e2e_wait_for 5 "both presses" eval '[ "$(presses 1001)" = 4 ] && [ "$(presses 1002)" = 2 ]' ||
  e2e_fail "presses while locked not seen; log: $(log)"
e2e_never 1 "a dialog" e2e_has_window "登陆验证" "$pid" ||
  e2e_fail "the program hot key opened the dialog while locked"

e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog to unlock"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"

# Not one of the presses reached the xterm.
e2e_key "$victim" a
xdotool type fter
xdotool key Return
e2e_wait_for 10 "the xterm's line" grep -q after "$typed" || e2e_fail "xterm got: $(cat "$typed")"
[ "$(cat "$typed")" = after ] || e2e_fail "a hot key reached the xterm: $(od -c "$typed")"

# F1 and the key of XF86Tools swap places in a new keyboard map.
holder_bin="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/key-holder"
[ -x "$holder_bin" ] || e2e_fail "no key holder at $holder_bin (build it first)"
probe() { timeout 1 "$holder_bin" "$@" || true; }
F1=0xffbe tools=0x1008ff81 ctrl_alt_shift=0x0d
xkbcomp -xkb "$DISPLAY" "$E2E_TMP/map.xkb" 2>/dev/null
perl -0pi -e 's/key <FK01> \{.*?\};/key <FK01> { [ XF86Tools ] };/s;
  s/key <FK13> \{.*?\};/key <FK13> { [ F1 ] };/s' "$E2E_TMP/map.xkb"
xkbcomp "$E2E_TMP/map.xkb" "$DISPLAY" 2>/dev/null
e2e_wait_for 5 "the hot key on F1's new key" eval '[ "$(probe $ctrl_alt_shift $F1)" = taken ]' ||
  e2e_fail "the hot key did not follow F1 to its new key"
[ "$(probe $ctrl_alt_shift $tools)" = held ] || e2e_fail "the program kept the key F1 left"
xdotool key ctrl+alt+shift+F1
e2e_wait_for 10 "the logon dialog from F1's new key" e2e_has_window "登陆验证" "$pid" ||
  e2e_fail "no dialog; log: $(log)"
e2e_log "ok"
