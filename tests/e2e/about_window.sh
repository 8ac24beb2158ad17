#!/usr/bin/env bash
# The About window on a real desktop: the tray menu's about entry opens "关于"; a click on
# the link, and one on the logo, each hand the home page's address, and nothing else, to the
# desktop's URL handler as its one argument: no command line, no shell. OK closes it.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

home_page=$(sed -n 's/.*kHomePage = "\(.*\)";/\1/p' "$E2E_REPO/src/forms/Credits.h")
[ -n "$home_page" ] || e2e_fail "no home page address in src/forms/Credits.h"

# The desktop's URL handler and the browser it may fall back to: each records its name,
# how many arguments it got, then every argument on a line of its own.
opened="$E2E_TMP/opened"
mkdir -p "$E2E_TMP/path"
for handler in xdg-open browser; do
  cat >"$E2E_TMP/path/$handler" <<SH
#!/bin/sh
{ echo "$handler \$#"; printf '%s\n' "\$@"; } >>"$opened"
SH
  chmod +x "$E2E_TMP/path/$handler"
done

dir=$(e2e_app_dir app)
e2e_device_db "$dir/UsbConfig.mdb" ""
e2e_start_varnok "$dir" VARNOK_TRACE=1 PATH="$E2E_TMP/path:$PATH" BROWSER="$E2E_TMP/path/browser"
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
e2e_wait_for 10 "the tray icon" e2e_tray_docked "$pid" || e2e_fail "no tray icon; log: $(log)"

e2e_tray_click "$pid" 3
e2e_wait_for 5 "the tray menu" e2e_has_popup "$pid" || e2e_fail "no tray menu; log: $(log)"
xdotool key u
e2e_wait_for 10 "the About window" e2e_has_window "关于" "$pid" || e2e_fail "no About window; log: $(log)"
about=$(e2e_window "关于" "$pid")
e2e_keep_shot "$(e2e_window_shot "$about" about-window)"

# Each click: the handler's name with one argument, then that argument, the address.
once=$(printf 'xdg-open 1\n%s' "$home_page")
e2e_click_control "$about" 2340 1680 2295 255 # lLink
e2e_wait_for 10 "the home page opened" test -s "$opened" || e2e_fail "nothing opened; log: $(log)"
e2e_click_control "$about" 240 240 960 960 # picLogo
e2e_wait_for 10 "the second opening" eval '[ "$(wc -l <"$opened")" -ge 4 ]' ||
  e2e_fail "the logo opened nothing: $(cat "$opened")"
[ "$(cat "$opened")" = "$(printf '%s\n%s' "$once" "$once")" ] ||
  e2e_fail "the handler got, expected '$home_page' twice: $(cat "$opened")"

e2e_key "$about" Return
e2e_wait_for 5 "the About window to go" eval '! e2e_has_window "关于" "$pid"' || e2e_fail "OK left it up"
e2e_alive "$pid" || e2e_fail "the program ended"
e2e_log "ok"
