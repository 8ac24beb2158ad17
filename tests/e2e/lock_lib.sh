# Helpers of the lock tests, on top of lib.sh.

# lock_start_locked [watchdog]: the program with password "secret", started locked with
# password logon allowed, and waited for until its lock window covers the screen. Sets dir,
# pid and lock (the lock window); log prints the program's output. Keys go to the lock from
# then on: it holds the keyboard. With "watchdog" the crash watchdog lies beside the program
# and is waited for too; the instances it starts are stopped at the end.
lock_start_locked() {
  dir=$(e2e_secret_app app)
  e2e_db set "$dir/UsbConfig.mdb" IsStartLock 1 >/dev/null
  if [ "${1:-}" = watchdog ]; then
    cp "$VARNOK_BIN_DIR/varnok-watchdog" "$dir/"
    # Programs the watchdog starts are not this script's children: ended by their ids.
    e2e_before_cleanup 'kill -CONT $(lock_instances) 2>/dev/null || true
      kill -KILL $(lock_instances) $(lock_watchdogs) 2>/dev/null || true' 
  fi
  e2e_start_varnok "$dir" VARNOK_TRACE=1
  pid=$E2E_PID
  e2e_wait_for 20 "the lock" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
  lock=$(e2e_lock_window "$pid")
  e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" ||
    e2e_fail "no grab; log: $(log)"
  if [ "${1:-}" = watchdog ]; then
    e2e_wait_for 5 "the watchdog" eval '[ "$(lock_watchdogs | wc -l)" = 1 ]' ||
      e2e_fail "watchdogs: $(lock_watchdogs)"
  fi
}
log() { cat "$dir/varnok.log"; }

# lock_start_watched: a desktop with the typing xterm (e2e_start_typing_victim), and the
# program started locked with its crash watchdog.
lock_start_watched() {
  e2e_init
  e2e_start_desktop
  e2e_start_typing_victim
  lock_start_locked watchdog
}

# lock_monitor [*]NAME GEOMETRY OUTPUTS: sets a RandR monitor up anew (the server refuses to
# change one in place); * makes it the primary one.
lock_monitor() {
  xrandr --delmonitor "${1#\*}" >/dev/null 2>&1 || true
  xrandr --setmonitor "$@" >/dev/null
}

# The running instances of the program and of its watchdog, one process id a line.
lock_instances() { e2e_instances "$dir/varnok"; }
lock_watchdogs() { pgrep -f "^$dir/varnok-watchdog" || true; }
# lock_cover_of PID: the instance's lock window, shown and marked for the watchdog, whatever
# its size; lock_up PID: that window is shown and the panel hidden.
lock_cover_of() {
  local id
  for id in $(e2e_visible_windows "$1"); do
    xprop -id "$id" _VARNOK_LOCK_COVER 2>/dev/null | grep -q ' = ' && echo "$id" && return 0
  done
  return 0
}
# lock_describe_marks PID: each visible window of PID with its cover mark, for a failure.
lock_describe_marks() {
  local id
  for id in $(e2e_visible_windows "$1"); do
    printf '[%s %s] ' "$id" "$(xprop -id "$id" _VARNOK_LOCK_COVER WM_NAME 2>&1 | tr '\n' ' ')"
  done
}
lock_up() { [ -n "$(lock_cover_of "$1")" ] && ! e2e_panel_shown; }
# The watchdog's cover when it is mapped.
lock_watchdog_cover() { e2e_window varnok-watchdog; }

# lock_signal SIGNAL: sends SIGNAL to the instance $pid, and counts the grabs so far (the
# "lock covered" lines of the log every instance shares) for lock_next_instance.
lock_signal() {
  lock_grabs_before=$(grep -c '^lock covered' "$dir/varnok.log" || true)
  kill "-$1" "$pid"
}

# lock_next_instance OLD: waits for the instance the watchdog starts in place of OLD (after
# lock_signal), until it is locked, holds the grabs (a "lock covered" line more) and the
# watchdog's cover is gone. Sets pid and lock.
lock_next_instance() {
  local old=$1 n=$((lock_grabs_before + 1))
  newer() { lock_instances | grep -vx "$old" | tail -1; }
  e2e_wait_for 10 "a new instance" eval '[ -n "$(newer)" ]' || e2e_fail "nothing started again; log: $(log)"
  pid=$(newer)
  e2e_wait_for 10 "the new instance's lock" lock_up "$pid" ||
    e2e_fail "new instance $pid ($(ps -o args= -p "$pid")) not locked (its cover: '$(lock_cover_of "$pid")', its windows: $(lock_describe_marks "$pid"), overlay: '$(e2e_overlay_windows | tr '\t\n' ' ;')', panel shown: $(e2e_panel_shown && echo yes || echo no)); log: $(log)"
  e2e_wait_for 10 "the new instance's grab" eval '[ "$(grep -c "^lock covered" "$dir/varnok.log")" -ge "$n" ]' ||
    e2e_fail "the new instance holds no grab; log: $(log)"
  e2e_wait_for 10 "the hand-over" eval '[ -z "$(lock_watchdog_cover)" ]' ||
    e2e_fail "the watchdog's cover stays; log: $(log)"
  lock=$(lock_cover_of "$pid")
}

# lock_unlock: the logon dialog opened with F1 takes the password and the lock goes.
lock_unlock() {
  xdotool key F1
  e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "F1 opened no dialog; log: $(log)"
  e2e_type_password "$pid" secret
  e2e_wait_for 10 "the unlock" e2e_unlocked "$pid" || e2e_fail "still locked; log: $(log)"
}

# lock_under_exit_dialog: the tray menu's exit asks the program $pid for the password, and the
# lock hot key locks under that logon dialog.
lock_under_exit_dialog() {
  e2e_tray_menu_key "$pid" c
  e2e_wait_for 10 "the logon dialog to exit" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog"
  xdotool key ctrl+alt+shift+F2
  e2e_wait_for 10 "the lock under the dialog" e2e_locked "$pid" || e2e_fail "not locked; log: $(log)"
}

# lock_start_thief [TOOL]: grab-thief (tests/e2e/grab_thief.cpp: another client that races the
# lock for the keyboard), or another such tool of tests/e2e, as a coprocess. `thief COMMAND`
# puts its answer in $reply; lock_keyboard_free: its one grab got the keyboard;
# lock_thief_race [pointer]: it races (for the pointer grab too); lock_thief_lost WHAT: it
# stops, and got neither grab nor a key while WHAT happened.
lock_start_thief() {
  local bin
  bin="$(dirname "$VARNOK_BIN_DIR")/tests/e2e/${1:-grab-thief}"
  [ -x "$bin" ] || e2e_fail "no ${1:-grab-thief} at $bin (build it first)"
  coproc THIEF { exec "$bin"; }
  E2E_PIDS+=("$THIEF_PID")
}
thief() {
  echo "$1" >&"${THIEF[1]}"
  read -r -t 30 -u "${THIEF[0]}" reply || e2e_fail "no answer from the grab thief to: $1"
}
lock_keyboard_free() { thief try && [ "$reply" = free ]; }
lock_thief_race() {
  thief "race${1:+-$1}"
  [ "$reply" = racing ] || e2e_fail "grab thief: $reply"
}
lock_thief_lost() {
  local what grabbed leaked typed pointer
  thief stop
  e2e_log "$1: the other client's keyboard grabs, keys that reached it, keys typed, pointer grabs: $reply"
  read -r what grabbed leaked typed pointer <<<"$reply"
  [ "$what" = stopped ] && ((typed > 0)) || e2e_fail "grab thief: $reply"
  [ "$grabbed" = 0 ] && [ "$leaked" = 0 ] ||
    e2e_fail "$1: the other client got the keyboard $grabbed times and $leaked keys"
  [ "$pointer" = 0 ] || e2e_fail "$1: the other client got the pointer $pointer times"
}

# lock_open_dialog: the logon dialog opened over the lock by a double click, as the lock's
# owner does; sets dialog once it has the focus.
lock_open_dialog() {
  e2e_double_click 300 200
  e2e_wait_for 10 "the logon dialog" e2e_has_window "登陆验证" "$pid" || e2e_fail "no dialog; log: $(log)"
  dialog=$(e2e_window "登陆验证" "$pid")
  e2e_await_focus "$dialog"
}
