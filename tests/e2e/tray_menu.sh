#!/usr/bin/env bash
# The tray icon and its menu on a real panel: a single click does nothing, a double-click
# asks for the logon dialog (once, however often), a right-click pops the menu up with its
# right edge at the pointer (the screenshot is for looking at it). The menu's items: About
# (its link lights up under the pointer and opens the home page through the desktop's
# handler), lock the screen, and exit, whose wait keeps the logon dialog working: cancel
# goes back to running, the password ends the program.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

# The desktop's URL handler: records what it is asked to open, one argument a line.
mkdir -p "$E2E_TMP/path"
cat >"$E2E_TMP/path/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$@" >>"$E2E_TMP/opened"
SH
chmod +x "$E2E_TMP/path/xdg-open"

dir=$(e2e_secret_app app)
e2e_start_varnok "$dir" VARNOK_TRACE=1 PATH="$E2E_TMP/path:$PATH"
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
e2e_wait_for 10 "the tray icon" e2e_tray_docked "$pid" || e2e_fail "no tray icon"
dialogs() { xdotool search --all --onlyvisible --pid "$pid" --name '^登陆验证$' 2>/dev/null | wc -l; }
# The program's pop-up menu: its one visible override-redirect window while unlocked.
menu() { e2e_popup "$pid"; }
menu_shown() { e2e_has_popup "$pid"; }
menu_gone() { ! e2e_has_popup "$pid"; }

e2e_tray_click "$pid" 1
e2e_never 1 "a dialog" e2e_has_window "登陆验证" "$pid" ||
  e2e_fail "a single click opened the dialog"
menu_gone || e2e_fail "a single click opened the menu"

e2e_tray_click "$pid" --repeat 2 --delay 80 1
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
e2e_tray_click "$pid" --repeat 2 --delay 80 1
[ "$(dialogs)" = 1 ] || e2e_fail "a second double-click opened $(dialogs) dialogs"
e2e_key "$(e2e_window "登陆验证" "$pid")" Escape
e2e_wait_for 5 "the dialog to go" eval '! e2e_has_window "登陆验证" "$pid"' || e2e_fail "Esc left the dialog"

# The menu, right-aligned at the pointer.
e2e_tray_click "$pid" 3
e2e_wait_for 5 "the tray menu" menu_shown || e2e_fail "no menu; log: $(log)"
e2e_keep_shot "$(e2e_screenshot tray-menu)"
eval "$(xdotool getmouselocation --shell)"
read -r x _ w _ <<<"$(e2e_geometry "$(menu)")"
((x + w >= X - 2 && x + w <= X + 2)) || e2e_fail "menu spans $x..$((x + w)), pointer at $X"

# About: the link's look follows the pointer; a click opens the home page.
xdotool key u
e2e_wait_for 10 "the About window" e2e_has_window "关于" "$pid" || e2e_fail "no About window"
about=$(e2e_window "关于" "$pid")
read -r x y _ <<<"$(e2e_geometry "$about")"
# lLink: 2340, 1680 twips from the client area's corner, 2295 x 255; 15 twips a pixel.
link_x=$((x + 156)) link_y=$((y + 112))
# pixels_in COLOUR: how many pixels of the link have about that colour.
pixels_in() {
  convert "$(e2e_screenshot about-link)" -crop "153x17+$link_x+$link_y" -fuzz 15% -fill black \
    +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h)]' info:
}
xdotool mousemove $((link_x + 20)) $((link_y + 8))
e2e_wait_for 5 "the link in magenta" eval '[ "$(pixels_in "#ff00ff")" -gt 20 ]' ||
  e2e_fail "the link did not light up"
e2e_keep_shot "$E2E_TMP/about-link.png"
xdotool mousemove $((x + 8)) $((y + 140))
e2e_wait_for 5 "the link in blue" eval '[ "$(pixels_in "#0000ff")" -gt 20 ] && [ "$(pixels_in "#ff00ff")" = 0 ]' ||
  e2e_fail "the link stayed lit over the background"
xdotool mousemove $((link_x + 20)) $((link_y + 8)) click 1
e2e_wait_for 10 "the home page opened" test -s "$E2E_TMP/opened" || e2e_fail "nothing opened; log: $(log)"
grep -qx 'https\?://[^ ]*' "$E2E_TMP/opened" || e2e_fail "opened: $(cat "$E2E_TMP/opened")"
e2e_key "$about" Return
e2e_wait_for 5 "the About window to go" eval '! e2e_has_window "关于" "$pid"' || e2e_fail "About stayed"

# Lock the screen from the menu; the password unlocks.
e2e_tray_click "$pid" 3
e2e_wait_for 5 "the tray menu" menu_shown || e2e_fail "no menu"
xdotool key l
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "the menu did not lock; log: $(log)"
e2e_double_click 300 200
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog to unlock"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"

# Exit: the dialog works during the wait; cancelling keeps the program.
e2e_wait_for 10 "the tray icon back" e2e_tray_docked "$pid" || e2e_fail "no tray icon after the unlock"
e2e_tray_click "$pid" 3
e2e_wait_for 5 "the tray menu" menu_shown || e2e_fail "no menu"
xdotool key c
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog to exit"
e2e_key "$(e2e_window "登陆验证" "$pid")" Escape
e2e_wait_for 5 "the dialog to go" eval '! e2e_has_window "登陆验证" "$pid"' || e2e_fail "Esc left the dialog"
e2e_alive "$pid" || e2e_fail "cancelling the exit ended the program"
e2e_tray_click "$pid" 3
e2e_wait_for 5 "the tray menu" menu_shown || e2e_fail "no menu"
xdotool key c
e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog to exit"
e2e_key "$(e2e_window "登陆验证" "$pid")" s
xdotool type ecret
xdotool key Return
e2e_wait_for 10 "the program to end" e2e_gone "$pid" || e2e_fail "the password did not end it; log: $(log)"
e2e_log "ok"
