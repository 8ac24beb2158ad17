# A compositor that starts while the screen is locked, and ends while it still is, on top of
# lib.sh and lock_lib.sh. compositor_while_locked COMMAND...: the lock, its logon dialog open
# and another client's red window mapped after the lock; then the compositor started.
# Under it the dialog is drawn on top (its pixels on the screen are those it showed before),
# the red window stays below the lock's windows even when raised again, and the cover has the
# look it has under a compositor (opacity 5/255). Once the compositor ends, the lock's windows
# are in the overlay window again, the cover shows the desktop as at the lock (not the red
# window), and a window that raises itself every millisecond stays hidden. Throughout, keys
# reach no other client, another client gets neither the keyboard nor the pointer (so no click
# reaches it either), and the password unlocks.

# The dialog's area of the screen, as the X server shows it, to FILE.
dialog_area() {
  import -window root "$E2E_TMP/screen.png"
  convert "$E2E_TMP/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
# The dialog's area shows what it showed before the compositor (its caret may blink: 2 % of
# its pixels may differ).
dialog_drawn() {
  local differ
  dialog_area "$E2E_TMP/now.png"
  differ=$(compare -metric AE -fuzz 10% "$E2E_TMP/dialog.png" "$E2E_TMP/now.png" null: 2>&1) || true
  differ=${differ%% *}
  [[ $differ =~ ^[0-9]+$ ]] && ((differ * 50 < w * h))
}
# The colour of the screen's pixel at X Y, as rrggbb.
pixel() {
  import -window root "$E2E_TMP/screen.png"
  convert "$E2E_TMP/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1
}
compositor_runs() { "$VARNOK_STACK_PROBE" compositor; }
red_below() { "$VARNOK_STACK_PROBE" below "$red" "$lock" "$dialog"; }
cover_opacity() { xprop -id "$lock" _NET_WM_WINDOW_OPACITY | awk '{print $3}'; }
in_overlay() { e2e_overlay_windows | cut -f1 | grep -qx "$lock"; }
# Another client (grab-thief) gets neither the keyboard's grab nor the pointer's.
grabs_held() {
  thief try
  [ "$reply" = held ] || e2e_fail "another client got the keyboard $1"
  thief try-pointer
  [ "$reply" = held ] || e2e_fail "another client got the pointer $1"
}

compositor_while_locked() {
  local compositor
  e2e_init
  e2e_start_desktop
  e2e_start_typing_victim
  lock_start_thief
  lock_start_locked
  lock_open_dialog
  read -r x y w h < <(e2e_geometry "$dialog")
  dialog_area "$E2E_TMP/dialog.png"
  # Beside the dialog, where the desktop shows through the cover.
  local beside_x=$((x > 40 ? 20 : x + w + 20)) beside_y=$((y + h / 2))
  e2e_spawn "$VARNOK_STACK_PROBE" window 0 0 1024 768 >"$E2E_TMP/red"
  e2e_wait_for 10 "the red window" test -s "$E2E_TMP/red" || e2e_fail "no red window"
  red=$(cat "$E2E_TMP/red")

  e2e_spawn "$@"
  compositor=$E2E_PID
  e2e_wait_for 20 "the compositor" compositor_runs || e2e_fail "$1 did not start"
  e2e_wait_for 20 "the dialog drawn on top" dialog_drawn ||
    e2e_fail "under $1 the dialog is not what the screen shows"
  e2e_keep_shot "$(e2e_screenshot "$(basename "$1")-started-while-locked")"
  red_below || e2e_fail "the red window is above the lock under $1"
  xdotool windowraise "$red"
  e2e_wait_for 10 "the red window below the lock again" red_below || e2e_fail "the red window stayed above"
  e2e_wait_for 10 "the dialog drawn on top" dialog_drawn || e2e_fail "the raised window is drawn over the dialog"
  # 5/255 of the full 32-bit scale.
  [ "$(cover_opacity)" = 84215045 ] || e2e_fail "the cover's opacity under $1 is '$(cover_opacity)'"
  e2e_locked "$pid" || e2e_fail "the lock did not last; log: $(log)"
  grabs_held "under $1"
  xdotool type --delay 10 typed-under-compositor

  kill -TERM "$compositor"
  e2e_wait_for 20 "the compositor's end" eval '! compositor_runs' || e2e_fail "$1 did not end"
  e2e_wait_for 20 "the lock back in the overlay window" in_overlay ||
    e2e_fail "the lock window is not in the overlay window: '$(e2e_overlay_windows | tr '\t\n' ' ;')'"
  e2e_wait_for 20 "the dialog drawn on top" dialog_drawn || e2e_fail "without $1 the dialog is not shown"
  [ "$(cover_opacity)" != 84215045 ] || e2e_fail "the cover kept the compositor's opacity"
  e2e_wait_for 10 "the desktop as at the lock beside the dialog" eval '[ "$(pixel "$beside_x" "$beside_y")" != "#FF2020" ]' ||
    e2e_fail "the red window mapped after the lock shows through the cover"
  grabs_held "once $1 ended"
  local visible share
  visible=$("$VARNOK_STACK_PROBE" visible 3 1) || e2e_fail "the probe failed"
  share=$(awk '{print $2}' <<<"$visible")
  e2e_log "after $1 ended: a window raised every ms shown $share % of the time"
  awk -v s="$share" 'BEGIN {exit !(s < 5)}' || e2e_fail "a flooding window showed $share % of the time"

  e2e_await_focus "$dialog"
  xdotool key ctrl+a
  e2e_type_password "$pid" secret
  e2e_wait_for 20 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
  e2e_victim_untouched
  e2e_log "ok"
}
