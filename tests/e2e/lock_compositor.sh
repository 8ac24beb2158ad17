#!/usr/bin/env bash
# With a compositor the lock window is really almost transparent: opacity 5 of 255 through
# _NET_WM_WINDOW_OPACITY, and the desktop shows through it live. It stays a window of the
# root the compositor draws (a compositor would paint over it in the Composite overlay
# window), and the logon dialog over it takes the password. Should the compositor end while
# locked, the lock window goes into the overlay window and shows the desktop as it was at the
# lock, as it does without a compositor.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
source "$(dirname "$0")/compositor_lib.sh"
e2e_init
e2e_start_desktop
e2e_spawn xcompmgr
compositor=$E2E_PID
# xcompmgr names its window just before it takes the selection _NET_WM_CM_S0, which the
# program looks at when the lock window shows, a start-up later.
e2e_wait_for 10 "the compositor" xdotool search --name "^xcompmgr$" || e2e_fail "xcompmgr did not start"
# tint2 starts anew with a window of its own when a compositor appears; the lock hides the
# panel that is there when it locks, so it waits for that one.
e2e_wait_for 10 "the panel's restart" grep -q "real transparency on" "$E2E_TMP/tint2.log" ||
  e2e_fail "tint2 did not restart for the compositor"
e2e_wait_for 10 "the panel" e2e_panel_shown || e2e_fail "no panel after its restart"

# The desktop's own colour in the top left corner (the root's), not the lock window's.
desktop=$(pixel 10 10)
lock_start_locked
[ -z "$(e2e_overlay_windows)" ] || e2e_fail "windows in the overlay window: $(e2e_overlay_windows)"
# 5/255 of the full 32-bit scale.
opacity=$(xprop -id "$lock" _NET_WM_WINDOW_OPACITY | awk '{print $3}')
[ "$opacity" = 84215045 ] || e2e_fail "opacity is '$opacity'"
e2e_keep_shot "$(e2e_screenshot lock-compositor)"
e2e_locked "$pid" || e2e_fail "the lock did not last"

kill -TERM "$compositor"
e2e_wait_for 20 "the compositor's end" eval '! compositor_runs' || e2e_fail "xcompmgr did not end"
e2e_wait_for 20 "the lock window in the overlay window" in_overlay ||
  e2e_fail "the lock window is not in the overlay window: '$(e2e_overlay_windows | tr '\t\n' ' ;')'"
e2e_wait_for 10 "the desktop through the lock window" eval '[ "$(pixel 10 10)" = "$desktop" ]' ||
  e2e_fail "the lock window shows $(pixel 10 10) where the desktop showed $desktop"
e2e_keep_shot "$(e2e_screenshot lock-compositor-ended)"
e2e_locked "$pid" || e2e_fail "the lock did not last"
lock_unlock
e2e_log "ok"
