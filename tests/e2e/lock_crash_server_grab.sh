#!/usr/bin/env bash
# An instance that dies inside its server grab freezes nothing. The program is preloaded with
# tests/e2e/server_grab_death.cpp; after a kill -9, the instance the watchdog starts dies
# (SIGKILL) right after its server grab request, as it takes the grabs from that watchdog. Its
# own watchdog holds a copy of its X connection, which would keep the grab, and every other
# client waiting, for good: it lets go of it. The display answers again (xdpyinfo), the screen
# stays covered with the keyboard held, and no key typed meanwhile reaches the xterm.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop
e2e_start_typing_victim
lock_start_thief

shim="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/server-grab-death.so"
[ -f "$shim" ] || e2e_fail "no $shim (build the target server-grab-death)"
armed="$E2E_TMP/server-grab-signal"
# Only the program obeys the file; the tools started from here ignore it.
export LD_PRELOAD=$shim E2E_SERVER_GRAB_SIGNAL=$armed
lock_start_locked watchdog

echo KILL >"$armed"
lock_signal KILL
e2e_wait_for 20 "the next instance's server grab" test -e "$armed.taken" ||
  e2e_fail "no instance took a server grab; log: $(log)"
e2e_wait_for 10 "the display to answer" timeout 2 xdpyinfo ||
  e2e_fail "the display stays frozen; log: $(log)"
any_locked() {
  local p
  for p in $(lock_instances); do lock_up "$p" && return 0; done
  return 1
}
e2e_wait_for 20 "an instance locked again" any_locked ||
  e2e_fail "no instance locks again; log: $(log)"
! e2e_panel_shown || e2e_fail "the panel shows"
thief try
[ "$reply" = held ] || e2e_fail "the keyboard is free after the frozen hand-over"
xdotool type leak
xdotool key Return
e2e_never 2 "a key in the xterm" eval '[ "$(cat "$typed")" != xbefore ]' ||
  e2e_fail "keys reached the xterm: $(od -c "$typed")"
e2e_log "ok"
