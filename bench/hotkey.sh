#!/usr/bin/env bash
# Speed of the global hot keys on a private X desktop (not a test: it prints figures).
#   bench/hotkey.sh [RUNS]      (default 10; VARNOK_BIN_DIR: default build/bin)
# Each run presses a hot key with xdotool and times, from the program's own trace
# (wall-clock ns):
# - the program hot key: press to the logon dialog mapped; the dialog is cancelled again;
# - the lock hot key: press to the screen covered and both grabs held; a double-click and
#   the password unlock again.
# "press" is when the key is handed to an xdotool that runs already and reads its commands
# from a pipe (so its start-up does not count), without its default 12 ms between key
# events; "received" is when the key event reached the program.
# Goal: press to action done, median under 20 ms.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/stats.sh"
runs=${1:-10}
e2e_init
e2e_start_desktop

dir=$(e2e_secret_app bench)
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID
log="$dir/varnok.log"
e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start: $(cat "$log")"

now_ns() { local t=${EPOCHREALTIME/./}; echo "${t}000"; }
coproc XDOTOOL { exec xdotool -; }
E2E_PIDS+=("$XDOTOOL_PID")
# nth KEY N: the time of the N-th trace line that starts with KEY ("hotkey 1001", ...).
nth() { awk -v k="$1" -v n="$2" 'index($0, k " ") == 1 && ++c == n {print $NF; exit}' "$log"; }
count() { grep -c "^$1 " "$log" || true; }
has_nth() { [ "$(count "$1")" -ge "$2" ]; }
dialog_gone() { ! e2e_has_window "登陆验证" "$pid"; }

# time_press KEYS TRACE: presses KEYS and waits for the next TRACE line; prints the
# microseconds from the press and from the hot key's arrival ("hotkey ID") to that line.
time_press() {
  local keys=$1 trace=$2 id=$3 n m t0 done_ns
  n=$(($(count "$trace") + 1)) m=$(($(count "hotkey $id") + 1))
  t0=$(now_ns)
  echo "key --delay 0 $keys" >&"${XDOTOOL[1]}"
  e2e_wait_for 10 "$trace" has_nth "$trace" "$n" || e2e_fail "no $trace: $(cat "$log")"
  done_ns=$(nth "$trace" "$n")
  echo "$(((done_ns - t0) / 1000)) $(((done_ns - $(nth "hotkey $id" "$m")) / 1000))"
}

logon_press_us=() logon_received_us=() lock_press_us=() lock_received_us=()
for ((i = 1; i <= runs; i++)); do
  read -r press received <<<"$(time_press ctrl+alt+shift+F1 "form mapped frmLogon" 1001)"
  logon_press_us+=("$press") logon_received_us+=("$received")
  e2e_key "$(e2e_window "登陆验证" "$pid")" Escape
  e2e_wait_for 10 "the dialog to go" dialog_gone || e2e_fail "the dialog stayed"

  read -r press received <<<"$(time_press ctrl+alt+shift+F2 "lock covered" 1002)"
  lock_press_us+=("$press") lock_received_us+=("$received")
  e2e_double_click 300 200
  e2e_wait_for 10 "the logon dialog to unlock" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog"
  xdotool type secret
  xdotool key Return
  e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked"
done

echo "hot keys of varnok ($runs runs each, from its trace):"
echo "  program hot key, press to logon dialog mapped:    $(bench_stats "${logon_press_us[@]}")"
echo "  program hot key, received to logon dialog mapped: $(bench_stats "${logon_received_us[@]}")"
echo "  lock hot key, press to screen covered and grabbed:    $(bench_stats "${lock_press_us[@]}")"
echo "  lock hot key, received to screen covered and grabbed: $(bench_stats "${lock_received_us[@]}")"
logon_median=$(bench_median 1000 "${logon_press_us[@]}")
lock_median=$(bench_median 1000 "${lock_press_us[@]}")
echo "goals: press to logon dialog < 20 ms: $(bench_below "$logon_median" 20);" \
  "press to lock < 20 ms: $(bench_below "$lock_median" 20)"
