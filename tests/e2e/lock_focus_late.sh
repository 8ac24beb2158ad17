#!/usr/bin/env bash
# The lock window takes the input focus a moment after it maps, longer on a loaded machine;
# meanwhile the window manager still names the window that had it before the lock active. The
# guard leaves that window alone: it did not come to the front while locked. With every focus
# request of the program dropped (focus-never.so preloaded into it) the xterm that was active
# at the lock outlives the lock, while a window another client opens over it is closed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
preload="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/focus-never.so"
[ -f "$preload" ] || e2e_fail "no $preload (build it first)"
e2e_init
e2e_start_desktop
e2e_start_typing_victim
e2e_wait_for 10 "the xterm active" eval '[ "$(xdotool getactivewindow)" = "$victim" ]' ||
  e2e_fail "the xterm is not the active window"

LD_PRELOAD=$preload lock_start_locked
e2e_never 2 "the xterm closed" eval '! xdotool getwindowname "$victim"' ||
  e2e_fail "the guard closed the window that was active at the lock; log: $(log)"

# Another window that comes to the front while locked is still the guard's.
e2e_spawn xterm -T e2e-intruder
e2e_wait_for 10 "the intruder closed" eval '! e2e_has_window e2e-intruder' ||
  e2e_fail "a window that came to the front while locked stays; log: $(log)"
xdotool getwindowname "$victim" >/dev/null || e2e_fail "the xterm went with the intruder"
e2e_log "ok"
