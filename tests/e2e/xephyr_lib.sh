# A desktop whose keyboard is a device of its own, as a real one is: Xephyr, a nested X
# server, inside a host Xvfb. Xvfb has only the XTEST devices, whose keymap and master cannot
# be changed; Xephyr adds "Xephyr virtual keyboard" and "Xephyr virtual mouse", slave devices
# that another client can give a keymap of their own or attach to another master. The owner
# types on the host's window of Xephyr (e2e_physical_key), so the keys arrive through that
# device, not through XTEST. Source after lib.sh.

# e2e_start_xephyr_desktop [WIDTHxHEIGHT]: the host Xvfb, Xephyr in it, openbox and the
# tint2 panel in Xephyr; sets DISPLAY to Xephyr's display and E2E_HOST_DISPLAY to the host's.
e2e_start_xephyr_desktop() {
  local size=${1:-1024x768}
  e2e_start_x_server "the host Xvfb" "$E2E_TMP/host-display" "$E2E_TMP/host-xvfb.log" \
    Xvfb -screen 0 "$((${size%x*} + 64))x$((${size#*x} + 64))x24" -nolisten tcp -noreset
  E2E_HOST_DISPLAY=$E2E_X_DISPLAY
  e2e_wait_for 10 "the host display" env DISPLAY="$E2E_HOST_DISPLAY" xdpyinfo
  DISPLAY=$E2E_HOST_DISPLAY e2e_start_x_server Xephyr "$E2E_TMP/display" "$E2E_TMP/xephyr.log" \
    Xephyr -screen "$size" -nolisten tcp -noreset
  E2E_XVFB_PID=$E2E_PID
  export DISPLAY=$E2E_X_DISPLAY
  e2e_wait_for 10 "Xephyr's display" xdpyinfo
  E2E_XEPHYR_WINDOW=$(DISPLAY=$E2E_HOST_DISPLAY xdotool search --class Xephyr | head -1)
  [ -n "$E2E_XEPHYR_WINDOW" ] || e2e_fail "no Xephyr window on the host"
  # The host's keyboard focus on Xephyr's window: keys typed on the host reach its keyboard.
  DISPLAY=$E2E_HOST_DISPLAY xdotool windowfocus --sync "$E2E_XEPHYR_WINDOW"

  e2e_spawn openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1
  e2e_wait_for 10 "the window manager" e2e_wm_running || e2e_fail "openbox did not start"
  e2e_start_panel
  e2e_log "Xephyr desktop on $DISPLAY in $E2E_HOST_DISPLAY ($size)"
}

# The X input device id of Xephyr's own keyboard and pointer (slave devices).
e2e_physical_keyboard_id() { xinput list --id-only "Xephyr virtual keyboard"; }
e2e_physical_pointer_id() { xinput list --id-only "Xephyr virtual mouse"; }

# e2e_physical_key ARGS...: xdotool key ARGS on the physical keyboard (the host's window).
e2e_physical_key() { DISPLAY=$E2E_HOST_DISPLAY xdotool key "$@"; }
# e2e_physical_type TEXT: xdotool type TEXT on the physical keyboard.
e2e_physical_type() { DISPLAY=$E2E_HOST_DISPLAY xdotool type "$@"; }
