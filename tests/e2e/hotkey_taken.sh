#!/usr/bin/env bash
# A hot key that another client holds. The program hot key's combination is held by another
# client with Num Lock on only: registering it fails, the program says so at start, and lets
# go of the variants it did get (another client can take the plain combination then). The
# lock hot key is still registered: its combination is taken from everyone and locks.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

holder_bin="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/key-holder"
[ -x "$holder_bin" ] || e2e_fail "no key holder at $holder_bin (build it first)"
F1=0xffbe F2=0xffbf
# X modifier masks: Shift 0x1, Control 0x4, Mod1 (Alt) 0x8, Mod2 (Num Lock) 0x10.
ctrl_alt_shift=0x0d
e2e_spawn "$holder_bin" $((ctrl_alt_shift | 0x10)) $F1 >"$E2E_TMP/holder.out"
e2e_wait_for 10 "the other client's grab" grep -q held "$E2E_TMP/holder.out" ||
  e2e_fail "no grab: $(cat "$E2E_TMP/holder.out")"

dir=$(e2e_app_dir app)
e2e_db init "$dir/UsbConfig.mdb" >/dev/null
e2e_db set "$dir/UsbConfig.mdb" IsShowTray 0 >/dev/null
# A registered device: no other box comes first.
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_1234&PID_5678\0001' >/dev/null
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log() { cat "$dir/varnok.log"; }

e2e_wait_for 20 "the hot key's box" grep -qxF 'msgbox frmMain 64 "提示" "程序热键已经占用！！请重新设置！！"' \
  "$dir/varnok.log" || e2e_fail "no box; log: $(log)"
e2e_wait_for 10 "the box on the screen" e2e_has_window "提示" "$pid" || e2e_fail "no box shown"
e2e_keep_shot "$(e2e_screenshot hotkey-taken)"
! grep -q '锁屏热键已经占用' "$dir/varnok.log" || e2e_fail "the lock hot key was refused too"

# The plain combination is free again: the program kept none of the program hot key's grabs.
probe() { timeout 2 "$holder_bin" "$@" || true; }
[ "$(probe $ctrl_alt_shift $F1)" = held ] || e2e_fail "the program kept a grab of the refused hot key"

# The start goes on once the box is dismissed, and registers the lock hot key: the program
# holds it in every Caps Lock and Num Lock state.
e2e_key "$(e2e_window "提示" "$pid")" Return
e2e_wait_for 5 "the box to go" eval '! e2e_has_window "提示" "$pid"' || e2e_fail "the box stayed"
e2e_wait_for 10 "the start to end" e2e_ready "$dir" || e2e_fail "the start did not end; log: $(log)"
for locks in 0 0x2 0x10 0x12; do
  [ "$(probe $((ctrl_alt_shift | locks)) $F2)" = taken ] || e2e_fail "lock hot key not held with locks $locks"
done
xdotool key ctrl+alt+shift+F2
e2e_wait_for 10 "the lock" e2e_locked "$pid" || e2e_fail "the lock hot key did not lock; log: $(log)"
e2e_log "ok"
