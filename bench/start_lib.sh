# Shared by bench/start.sh and bench/start_instructions.sh: a private X desktop and a folder
# with varnok, a delivered database with one registered device (no message box holds the
# start up, and the tray icon shows) and the bare Qt program beside it. Sets dir and log.
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

start_bench_setup() {
  local bare_bin db
  bare_bin="$(dirname "$VARNOK_BIN_DIR")/bench/start-bare"
  if [ ! -x "$bare_bin" ]; then
    cmake --build "$(dirname "$VARNOK_BIN_DIR")" --target start-bare >&2 ||
      e2e_fail "cannot build the bare Qt program"
  fi
  e2e_init
  e2e_start_desktop
  dir=$(e2e_app_dir bench)
  db="$dir/UsbConfig.mdb"
  e2e_db init "$db" >/dev/null
  e2e_db add-usb "$db" 'USB\VID_1234&PID_5678\0001' >/dev/null
  e2e_db show "$db" | grep -qx 'IsShowTray "1"' || e2e_fail "the delivered database shows no tray icon"
  log="$dir/varnok.log"
  cp "$bare_bin" "$dir/bare"
}
