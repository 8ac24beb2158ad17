#!/usr/bin/env bash
# A compositor that starts while the crash watchdog covers (the program died while locked,
# and cannot be started again for a while) shows nothing of the desktop: the watchdog's black cover moves
# onto the root, where the compositor draws it, and back into the overlay window when the
# compositor ends. No key typed meanwhile reaches the xterm; the new instance leaves the
# watchdog's cover up until it takes the grabs over, and its lock takes the password.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
source "$(dirname "$0")/compositor_lib.sh"
lock_start_watched

# The program cannot be started again for now, so that the watchdog's cover stays.
old=$pid
chmod -x "$dir/varnok"
lock_signal KILL
e2e_wait_for 10 "the watchdog's cover" eval '[ -n "$(lock_watchdog_cover)" ]' || e2e_fail "no watchdog cover; log: $(log)"
black() { [ "$(pixel 10 10)" = "#000000" ] && [ "$(pixel 600 400)" = "#000000" ]; }
e2e_wait_for 10 "the black cover on the screen" black || e2e_fail "the screen shows $(pixel 10 10)"

e2e_spawn picom --backend xrender --config /dev/null
compositor=$E2E_PID
e2e_wait_for 20 "the compositor" compositor_runs || e2e_fail "picom did not start"
e2e_wait_for 20 "the black cover drawn by the compositor" black ||
  e2e_fail "under picom the screen shows $(pixel 10 10) and $(pixel 600 400)"
xdotool type leak
kill -TERM "$compositor"
e2e_wait_for 20 "the compositor's end" eval '! compositor_runs' || e2e_fail "picom did not end"
e2e_wait_for 20 "the black cover" black || e2e_fail "without picom the screen shows $(pixel 10 10)"
xdotool type leak

chmod +x "$dir/varnok"
lock_next_instance "$old"
# The new instance left the watchdog's cover, in the overlay window beside its own, to hold
# the grabs until it took them over.
! grep -q "^overlay child hidden" "$dir/varnok.log" || e2e_fail "the new instance hid the watchdog's cover"
lock_unlock
e2e_victim_untouched
e2e_log "ok"
