#!/usr/bin/env bash
# The program killed (SIGKILL) in the middle of its database writes, again and again: each
# run saves the settings and adds three devices in the device list over and over, and is
# killed at a random moment. Afterwards the file must open, every save's fields must come
# from one save (never a mix of two), and the devices must have been added three at a time.
# The writes are the program's own database code, driven through the simulated desktop,
# which needs no display and starts in milliseconds.
#   db_kill.sh [KILLS]   (default 40; E2E_SEED repeats a run's moments)
source "$(dirname "$0")/lib.sh"
kills=${1:-40}
seed=${E2E_SEED:-$$}
RANDOM=$seed
e2e_init
e2e_log "seed $seed"

dir=$E2E_TMP/app
mkdir -p "$dir"
db=$dir/UsbConfig.mdb
e2e_db init "$db" --password pw >/dev/null
e2e_db set "$db" IsValidateUsb 0 >/dev/null # every flag as a save with 0 writes it
e2e_db add-usb "$db" 'USB\VID_1234&PID_0001\1' >/dev/null

# A script of 500 rounds, more than a run lives through; each adds the three listed devices, then saves three flags and the
# logon key, all of them flipped from the round before.
script=$E2E_TMP/writes.sim
{
  echo start
  echo "tray rclick"
  echo "menu addUsb"
  echo 'type frmLogon.textPwd "pw"'
  echo "click frmLogon.cmdOK"
  for d in 1 2 3; do echo "usb plug \"USB\\\\VID_ABCD&PID_000$d\\\\$d\""; done
  for ((round = 1; round <= 500; round++)); do
    flag=$((round % 2))
    key=F1
    ((flag)) && key=F4
    echo "click frmAddUsb.cmdOK"
    echo ok
    echo "tray dblclick"
    echo 'type frmLogon.textPwd "pw"'
    echo "click frmLogon.cmdOK"
    for box in checkUsb checkSystemRun checkExitLock; do echo "set frmMain.$box $flag"; done
    echo "pick frmMain.ComboKey(8) \"$key\""
    echo 'type frmMain.textPwd "pw"'
    echo "click frmMain.cmdOK"
    echo ok
  done
} >"$script"

# The stored settings of one save: the three flags and the logon key agree (1 with F4, 0 with
# F1), and the device rows come in threes after the first.
check_file() {
  local shown flags key rows
  shown=$(e2e_db show "$db" 2>&1) || e2e_fail "kill $1: the file does not open: $shown"
  flags=$(grep -E '^(IsValidateUsb|IsSystemRun|IsExitLock) ' <<<"$shown" |
    awk '{print $2}' | sort -u | tr -d '"\n')
  key=$(awk '$1 == "LogonHotKeyName" {print $2}' <<<"$shown" | tr -d '"')
  case "$flags$key" in
  1F4 | 0F1) ;;
  *) e2e_fail "kill $1: a mix of two saves: flags '$flags', logon key '$key'" ;;
  esac
  rows=$(grep -c '^UsbDeviceID ' <<<"$shown")
  (((rows - 1) % 3 == 0)) || e2e_fail "kill $1: $rows device rows: an add was cut in half"
}

killed_in_write=0
for ((k = 1; k <= kills; k++)); do
  VARNOK_SIM_EXEDIR=$dir "$VARNOK_BIN_DIR/varnok-sim" "$script" >"$E2E_TMP/out" 2>&1 &
  sim=$!
  # Anywhere from the start's reads to the middle of the rounds.
  sleep "0.$(printf '%03d' $((20 + RANDOM % 200)))"
  if ! kill -KILL "$sim" 2>/dev/null; then
    status=0
    wait "$sim" || status=$?
    e2e_fail "kill $k: the run ended by itself with status $status: $(tail -n 3 "$E2E_TMP/out")"
  fi
  wait "$sim" 2>/dev/null || true
  [ -e "$db-journal" ] && ((++killed_in_write))
  check_file "$k"
done
e2e_log "ok: $kills kills, $killed_in_write of them inside a write ($(grep -c '^UsbDeviceID ' <<<"$(e2e_db show "$db")") device rows)"
