#!/usr/bin/env bash
# A second start of the same executable ends at once and silently with status 0; the first
# runs on. A copy in another folder is another program and starts normally (with hot keys
# of its own: the first one holds the delivered ones).
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

registered() {
  e2e_db init "$1/UsbConfig.mdb" >/dev/null
  e2e_db add-usb "$1/UsbConfig.mdb" 'USB\VID_1234&PID_5678\0001' >/dev/null
}

dir=$(e2e_app_dir app)
registered "$dir"
e2e_start_varnok "$dir" VARNOK_TRACE=1
first=$E2E_PID
e2e_wait_for 20 "the first start" e2e_ready "$dir" || e2e_fail "first not ready: $(cat "$dir/varnok.log")"

rc=0
VARNOK_TRACE=1 VARNOK_READY_FILE="$dir/ready2" timeout 20 "$dir/varnok" >"$dir/second.log" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "second start ended with $rc"
[ ! -e "$dir/ready2" ] || e2e_fail "second start ran its whole start"
! grep -q '^msgbox' "$dir/second.log" || e2e_fail "second start showed: $(cat "$dir/second.log")"
e2e_alive "$first" || e2e_fail "first instance ended"
[ -z "$(e2e_visible_windows "$first")" ] || e2e_fail "first instance shows a window"

other=$(e2e_app_dir other)
registered "$other"
e2e_db set "$other/UsbConfig.mdb" MainHotKeyName Alt+Ctrl+Shift+F5 >/dev/null
e2e_db set "$other/UsbConfig.mdb" LockHotKeyName Alt+Ctrl+Shift+F6 >/dev/null
e2e_start_varnok "$other"
e2e_wait_for 20 "a copy in another folder" e2e_ready "$other" || e2e_fail "copy elsewhere refused"
e2e_alive "$E2E_PID" || e2e_fail "copy elsewhere ended"
e2e_log "ok"
