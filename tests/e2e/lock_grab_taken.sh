#!/usr/bin/env bash
# Another client holds the keyboard and the pointer when the lock comes, as an open menu
# does: the lock window covers the screen all the same, the program keeps trying, says in the
# event log that it has not got them after a second, and takes them the moment they are free.
# It never counts the screen as covered before it has them.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

holder_bin="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/grab-holder"
[ -x "$holder_bin" ] || e2e_fail "no grab holder at $holder_bin (build it first)"
e2e_spawn "$holder_bin" >"$E2E_TMP/holder.out"
holder=$E2E_PID
e2e_wait_for 10 "the other client's grab" grep -q held "$E2E_TMP/holder.out" || e2e_fail "no grab"

dir=$(e2e_app_dir app)
e2e_db init "$dir/UsbConfig.mdb" >/dev/null
e2e_db set "$dir/UsbConfig.mdb" IsStartLock 1 >/dev/null
e2e_db add-usb "$dir/UsbConfig.mdb" 'USB\VID_1234&PID_5678\0001' >/dev/null
# VARNOK_TRACE also copies the event log to stderr.
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log="$dir/varnok.log"

e2e_wait_for 20 "the lock window" e2e_locked "$pid" || e2e_fail "not locked; log: $(cat "$log")"
e2e_wait_for 10 "the failure in the event log" \
  grep -q 'lock: keyboard or pointer not grabbed for 1 s (another client holds a grab); still trying' \
  "$log" || e2e_fail "no failure logged; log: $(cat "$log")"
! grep -q '^lock covered' "$log" || e2e_fail "claimed the grab while another client held it"
e2e_keep_shot "$(e2e_screenshot lock-grab-taken)"

kill "$holder"
e2e_wait_for 10 "the grab once free" grep -q '^lock covered' "$log" ||
  e2e_fail "no grab after the other client let go; log: $(cat "$log")"
grep -q 'lock: keyboard and pointer grabbed after [0-9]* ms' "$log" || e2e_fail "no late success logged"
e2e_locked "$pid" || e2e_fail "no longer locked"
e2e_log "ok"
