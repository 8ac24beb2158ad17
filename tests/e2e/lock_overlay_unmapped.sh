#!/usr/bin/env bash
# Another client that unmaps the Composite overlay window while locked, as any client may:
# the lock maps it again at once, and its window and the logon dialog over it show again.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

lock_start_locked
lock_open_dialog

"$VARNOK_STACK_PROBE" unmap-overlay || e2e_fail "the overlay window could not be unmapped"
# The overlay window's mapped children, as the probe lists them while it is mapped.
shown_again() {
  local shown
  shown=$(e2e_overlay_windows | cut -f1)
  grep -qx "$lock" <<<"$shown" && grep -qx "$dialog" <<<"$shown"
}
e2e_wait_for 10 "the lock window and the dialog shown again" shown_again ||
  e2e_fail "the lock's windows stay hidden; overlay: '$(e2e_overlay_windows | tr '\t\n' ' ;')'"

e2e_await_focus "$dialog"
xdotool key ctrl+a
e2e_type_password "$pid" secret
e2e_wait_for 20 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
e2e_log "ok"
