#!/usr/bin/env bash
# The crash watchdog starts the program again with VARNOK_START_LOCKED=1 and
# VARNOK_KEYBOARD_HELD=1; the new instance reads them at its start and keeps neither, so no
# program it starts inherits them (a Varnok started from there would start locked and adopt
# whatever sits on the keyboard connection's descriptor). The program is locked by its hot
# key and killed; the new instance comes up locked, the password unlocks it, and the About
# window's link starts the desktop's URL handler, which records the environment it was given.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

# The URL handler, and the browser it may fall back to: each writes its environment.
child_env="$E2E_TMP/child-env"
mkdir -p "$E2E_TMP/path"
for handler in xdg-open browser; do
  printf '#!/bin/sh\nenv >"%s.tmp" && mv "%s.tmp" "%s"\n' "$child_env" "$child_env" "$child_env" \
    >"$E2E_TMP/path/$handler"
  chmod +x "$E2E_TMP/path/$handler"
done

dir=$(e2e_app_dir app)
cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
# Not locked by the settings at a start: only the watchdog's variable locks the new instance.
e2e_device_db "$dir/UsbConfig.mdb" secret IsValidateUsb 0
e2e_start_varnok "$dir" VARNOK_TRACE=1 PATH="$E2E_TMP/path:$PATH" BROWSER="$E2E_TMP/path/browser"
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
stop_restarted() { pkill -f "^$dir/varnok" 2>/dev/null || true; }
e2e_before_cleanup stop_restarted
watchdogs() { pgrep -f "^$dir/varnok-watchdog" | wc -l; }

e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
xdotool key ctrl+alt+shift+F2
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
e2e_wait_for 5 "the watchdog" eval '[ "$(watchdogs)" = 1 ]' || e2e_fail "no watchdog runs"

kill -KILL "$pid"
e2e_wait_for 5 "the program to die" e2e_gone "$pid" || e2e_fail "still alive"
e2e_wait_for 10 "a new instance" eval '[ -n "$(e2e_newest_instance "$dir/varnok" | grep -vx "$pid")" ]' ||
  e2e_fail "nothing started again; log: $(log)"
pid=$(e2e_newest_instance "$dir/varnok" | grep -vx "$pid")
e2e_wait_for 10 "the new instance's lock" e2e_locked "$pid" || e2e_fail "new instance not locked"
e2e_wait_for 10 "the new instance's grab" eval '[ "$(grep -c "^lock covered" "$dir/varnok.log")" -ge 2 ]' ||
  e2e_fail "no grab; log: $(log)"

e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"

e2e_tray_menu_key "$pid" u
e2e_wait_for 10 "the About window" e2e_has_window "关于" "$pid" || e2e_fail "no About window; log: $(log)"
e2e_click_control "$(e2e_window "关于" "$pid")" 2340 1680 2295 255 # lLink
e2e_wait_for 10 "the URL handler" test -s "$child_env" || e2e_fail "nothing started; log: $(log)"

# The handler had the program's environment (the test's own variable is there) and neither
# of the watchdog's.
grep -qx "BROWSER=$E2E_TMP/path/browser" "$child_env" || e2e_fail "not the program's environment"
if grep -E '^VARNOK_(START_LOCKED|KEYBOARD_HELD)=' "$child_env"; then
  e2e_fail "a program the restarted instance started inherited the watchdog's variables"
fi
e2e_log "ok"
