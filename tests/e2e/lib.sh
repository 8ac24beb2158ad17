# Shared helper of the end-to-end tests (and of ./run): a private X desktop with Xvfb,
# openbox and a tint2 panel that has a task list and a notification area; polling with a
# time limit; screenshots; and a clean stop of everything started, whatever happens.
# Source it from bash; it sets -euo pipefail, also inside $(...).

set -euo pipefail
shopt -s inherit_errexit
# A command whose failure ends the script says so, with its line: no silent failure.
set -E
trap 'echo "[$(basename "$0")] stopped by a failed command (status $?) at ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND" >&2' ERR

E2E_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${VARNOK_BIN_DIR:=$E2E_REPO/build/bin}"
: "${VARNOK_SHOTS_DIR:=$(dirname "$VARNOK_BIN_DIR")/e2e-shots}"
# The tests' own clients: another client's windows and a look at the stacking, a key flood.
: "${VARNOK_STACK_PROBE:=$(dirname "$VARNOK_BIN_DIR")/tests/e2e/stack-probe}"
: "${VARNOK_KEY_FLOOD:=$(dirname "$VARNOK_BIN_DIR")/tests/e2e/key-flood}"
E2E_PIDS=()
E2E_TMP=""

e2e_log() { echo "[$(basename "$0")] $*" >&2; }
e2e_fail() { e2e_log "FAIL: $*"; exit 1; }

# Stops what was started, newest first, by process id; keeps the folder on failure
# (or with E2E_KEEP=1) so its screenshots and logs can be looked at. Ctrl+C is no failure.
e2e_cleanup() {
  local rc=$?
  rc=${1:-$rc}
  local i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${E2E_PIDS[i]}" 2>/dev/null || true
  done
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    wait "${E2E_PIDS[i]}" 2>/dev/null || true
  done
  if [ -n "$E2E_TMP" ]; then
    if { [ "$rc" -ne 0 ] && [ "$rc" -ne 130 ]; } || [ "${E2E_KEEP:-0}" = 1 ]; then
      e2e_log "kept $E2E_TMP"
    else
      rm -rf "$E2E_TMP"
    fi
  fi
  exit "$rc"
}

# e2e_before_cleanup COMMAND: runs COMMAND at the exit, before e2e_cleanup, and hands
# e2e_cleanup the script's exit status (a trap of its own would hand it COMMAND's status, and
# under errexit a failed status given back with `(exit N)` would end the trap before the clean
# up, leaving the desktop and the test's output open).
e2e_before_cleanup() {
  # shellcheck disable=SC2064 # COMMAND is fixed now.
  trap "e2e_rc=\$?; $1 || true; e2e_cleanup \$e2e_rc" EXIT
}

# A temp folder for the test, with its own HOME and runtime folder: the program's
# instance lock and autostart entry stay inside it.
e2e_init() {
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/varnok-e2e.XXXXXX")
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM
  export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_STATE_HOME="$HOME/.local/state"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
}

# Starts a command in the background, remembered for the clean stop; its id is E2E_PID.
e2e_spawn() {
  "$@" &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

# e2e_wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds, and gives up once
# SECONDS times E2E_PATIENCE (default 4) have passed. SECONDS is what the condition may take
# on a quiet machine; the factor is for a loaded one (CI's, or ./test's sanitizer build
# compiling beside the tests). A ceiling, never a delay: it returns as soon as COMMAND holds.
e2e_wait_for() {
  local seconds=$(($1 * ${E2E_PATIENCE:-4})) what=$2
  shift 2
  local deadline=$(($(date +%s%N) + seconds * 1000000000))
  until "$@" >/dev/null 2>&1; do
    if (($(date +%s%N) > deadline)); then
      e2e_log "timed out after ${seconds}s waiting for: $what"
      return 1
    fi
    sleep 0.05
  done
}

# e2e_never SECONDS WHAT COMMAND...: true when COMMAND did not succeed once in SECONDS, for
# what must not happen after an input that leaves nothing else to wait for. The time is
# not stretched: a slow machine can only let such a check pass, never fail it wrongly.
e2e_never() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$(($(date +%s%N) + seconds * 1000000000))
  until (($(date +%s%N) > deadline)); do
    if "$@" >/dev/null 2>&1; then
      e2e_log "came within ${seconds}s, and must not: $what"
      return 1
    fi
    sleep 0.05
  done
}

# e2e_instances PATH: the processes running the program PATH (their whole command line). A
# child one of them is spawning shows the same command line until its exec (it shares the
# parent's memory): such a child, whose parent is among them, is left out.
e2e_instances() {
  local all p parent
  all=$(pgrep -f "^$1\$" || true)
  for p in $all; do
    # One that ended meanwhile is left out too.
    parent=$(ps -o ppid= -p "$p" 2>/dev/null | tr -d ' ') || continue
    grep -qxF "${parent:-0}" <<<"$all" || echo "$p"
  done
}
# e2e_newest_instance PATH: the one of e2e_instances PATH started last; empty if none.
e2e_newest_instance() {
  local list
  list=$(e2e_instances "$1" | paste -sd,)
  [ -z "$list" ] || ps -o pid= --sort=start_time -p "$list" | tail -1 | tr -d ' ' || true
}

e2e_alive() { kill -0 "$1" 2>/dev/null; }
# A process that has ended but is not yet reaped by its parent (a zombie) is gone.
e2e_gone() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [[ $state == Z* ]]
}

# e2e_start_desktop [WIDTHxHEIGHT]: Xvfb on a free display, openbox, tint2; sets DISPLAY.
e2e_start_desktop() {
  e2e_start_bare_desktop "$@"
  e2e_start_panel
}

# e2e_new_display: a display number that no earlier run of these tests has had, and that no
# server holds now. A process an earlier run left behind (a watchdog that connects again to
# its display) would otherwise meet this run's server where it reused that number. The last
# number given is kept beside the test folders, under a lock, for every run on the machine.
e2e_new_display() {
  local counter="${TMPDIR:-/tmp}/varnok-e2e-display" n fd
  exec {fd}>>"$counter.lock"
  flock "$fd"
  n=$(cat "$counter" 2>/dev/null || true)
  [[ $n =~ ^[0-9]+$ ]] || n=999
  # Far above the numbers a server picks for itself (the lowest free), and below the highest
  # a server takes.
  while :; do
    n=$((n >= 59999 ? 1000 : n + 1))
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  echo "$n" >"$counter"
  exec {fd}>&-
  echo "$n"
}

# e2e_start_x_server NAME FILE LOG COMMAND ARGS...: the X server COMMAND ARGS on a display of
# e2e_new_display, its output in LOG; FILE gets the number once it listens (-displayfd). A
# number another server took meanwhile makes it try the next one. Sets E2E_PID (the server)
# and E2E_X_DISPLAY (":N").
e2e_start_x_server() {
  local name=$1 dfile=$2 xlog=$3 n try
  shift 3
  for try in 1 2 3 4 5; do
    n=$(e2e_new_display)
    : >"$dfile"
    e2e_spawn "$@" ":$n" -displayfd 9 9>"$dfile" 2>"$xlog"
    e2e_wait_for 10 "$name to listen on :$n" eval \
      'grep -q "[0-9]" "$dfile" || e2e_gone "$E2E_PID"' || e2e_fail "$name did not start"
    if grep -q '[0-9]' "$dfile"; then
      E2E_X_DISPLAY=":$n"
      return 0
    fi
    e2e_log "$name could not take :$n (try $try): $(tail -n 2 "$xlog")"
  done
  e2e_fail "$name found no free display"
}

# e2e_start_bare_desktop [WIDTHxHEIGHT]: Xvfb and openbox without a panel; sets DISPLAY (and
# E2E_XVFB_PID, the server's process).
e2e_start_bare_desktop() {
  local size=${1:-1024x768}
  e2e_start_x_server Xvfb "$E2E_TMP/display" "$E2E_TMP/xvfb.log" \
    Xvfb -screen 0 "${size}x24" -nolisten tcp -noreset
  E2E_XVFB_PID=$E2E_PID
  export DISPLAY=$E2E_X_DISPLAY
  e2e_wait_for 10 "the display" xdpyinfo

  e2e_spawn openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1
  e2e_wait_for 10 "the window manager" e2e_wm_running || e2e_fail "openbox did not start"
  e2e_log "desktop on $DISPLAY ($size)"
}

# e2e_start_panel: a tint2 panel with a task list and a notification area (E2E_PANEL_PID).
e2e_start_panel() {
  cat >"$E2E_TMP/tint2rc" <<'RC'
# 1: the panel, 2: a task button
rounded = 0
border_width = 0
background_color = #2e3440 100
border_color = #000000 0
rounded = 2
border_width = 1
background_color = #4c566a 100
border_color = #d8dee9 60
panel_items = TS
panel_position = bottom center horizontal
panel_size = 100% 32
panel_background_id = 1
task_background_id = 2
task_font_color = #eceff4 100
taskbar_mode = single_desktop
task_text = 1
task_maximum_size = 160 32
systray_padding = 4 2 4
systray_icon_size = 24
RC
  e2e_spawn tint2 -c "$E2E_TMP/tint2rc" >"$E2E_TMP/tint2.log" 2>&1
  E2E_PANEL_PID=$E2E_PID
  e2e_wait_for 10 "the panel" xdotool search --class tint2 || e2e_fail "tint2 did not start"
}

e2e_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# The mapped windows in the Composite overlay window, where the lock puts its own, while it
# is mapped: "ID<tab>PID<tab>TITLE" a line, ids in decimal (stack-probe overlay; the tree
# xdotool walks from the root leaves the overlay window out). Nothing without the probe.
e2e_overlay_windows() {
  [ -x "$VARNOK_STACK_PROBE" ] || return 0
  "$VARNOK_STACK_PROBE" overlay 2>/dev/null || true
}

# The visible window titled exactly NAME, optionally of process PID; empty if none.
e2e_window() {
  local name=$1 pid=${2:-}
  local args=(search --onlyvisible --name "^${name}\$")
  [ -n "$pid" ] && args=(search --all --onlyvisible --pid "$pid" --name "^${name}\$")
  {
    xdotool "${args[@]}" 2>/dev/null || true
    e2e_overlay_windows | awk -F '\t' -v name="$name" -v pid="$pid" \
      '$3 == name && (pid == "" || $2 == pid) {print $1}'
  } | head -n1
}
e2e_has_window() { [ -n "$(e2e_window "$@")" ]; }

# Mapped windows of a process: none while it runs in the background. Its icon docked in the
# panel's notification area is the panel's to show and does not count. The panel is asked
# after the windows, so an icon docked in between is still known as the panel's.
e2e_visible_windows() {
  local visible docked
  visible=$({
    xdotool search --onlyvisible --pid "$1" 2>/dev/null || true
    e2e_overlay_windows | awk -F '\t' -v pid="$1" '$2 == pid {print $1}'
  } | awk '!seen[$0]++')
  [ -n "$visible" ] || return 0
  docked=$(e2e_panel_windows)
  grep -vxF -e "${docked:-none}" <<<"$visible" || true
}

# e2e_describe_windows PID: a line for each of e2e_visible_windows, for a failure's message:
# the id, the title, where it lies and whether the window manager manages it.
e2e_describe_windows() {
  local id info
  for id in $(e2e_visible_windows "$1"); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    awk -v id="$id" '/^xwininfo: Window id:/ {sub(/^[^"]*/, ""); name = $0} /Absolute upper-left X:/ {x = $4}
      /Absolute upper-left Y:/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
      /Override Redirect State:/ {o = $4}
      END {printf "[%s %s %dx%d+%d+%d override-redirect %s] ", id, name, w, h, x, y, o}' <<<"$info"
  done
}

# True when the window is marked to be left out of the taskbar and the pager.
e2e_skips_task_list() {
  local state
  state=$(xprop -id "$1" _NET_WM_STATE)
  [[ $state == *_NET_WM_STATE_SKIP_TASKBAR* && $state == *_NET_WM_STATE_SKIP_PAGER* ]]
}

# The windows tint2 can list: every window in the window manager's client list that is
# not marked SKIP_TASKBAR. Prints their ids.
e2e_task_list() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    xprop -id "$id" _NET_WM_STATE | grep -q SKIP_TASKBAR || echo "$id"
  done
}

# Presses a key in a window: it is activated first, and the key (XTEST) goes once the window
# has the keyboard focus, which the window manager gives it a moment after the activation.
e2e_key() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  e2e_await_focus "$1"
  xdotool key --clearmodifiers "$2"
}

# e2e_await_focus WINDOW: waits until WINDOW has the keyboard focus, or fails the test. Keys
# typed before would go to whichever window had it.
e2e_await_focus() {
  e2e_wait_for 5 "window $1 to have the focus" e2e_focused "$1" ||
    e2e_fail "the focus is on $(e2e_focus), not on $1"
}

# e2e_screenshot NAME: the whole screen to $E2E_TMP/NAME.png once it has stopped changing
# (a window that just mapped may not be painted yet); prints the path.
e2e_screenshot() {
  local file="$E2E_TMP/$1.png"
  E2E_LAST_FRAME=""
  e2e_wait_for 5 "a still screen" e2e_screen_still || true
  import -window root "$file"
  echo "$file"
}
e2e_screen_still() {
  local frame
  frame=$(xwd -root -silent | md5sum)
  [ "$frame" = "$E2E_LAST_FRAME" ] && return 0
  E2E_LAST_FRAME=$frame
  sleep 0.1
  return 1
}

# Keeps a copy of a screenshot in the build's e2e-shots folder.
e2e_keep_shot() {
  mkdir -p "$VARNOK_SHOTS_DIR"
  cp "$1" "$VARNOK_SHOTS_DIR/"
}

# e2e_app_dir NAME: a folder with a copy of varnok; the database is the caller's.
e2e_app_dir() {
  [ -x "$VARNOK_BIN_DIR/varnok" ] || e2e_fail "no program at $VARNOK_BIN_DIR/varnok (build it first)"
  local dir="$E2E_TMP/$1"
  mkdir -p "$dir"
  cp "$VARNOK_BIN_DIR/varnok" "$dir/varnok"
  echo "$dir"
}

# e2e_db ARGS...: the database tool of the build.
e2e_db() { "$VARNOK_BIN_DIR/varnok-db" "$@"; }

# e2e_device_db FILE PASSWORD [COLUMN VALUE]...: a delivered database with that password,
# one registered device (so no warning box holds the start up) and the settings given.
e2e_device_db() {
  local file=$1
  e2e_db init "$file" --password "$2" >/dev/null
  shift 2
  while (($# >= 2)); do
    e2e_db set "$file" "$1" "$2" >/dev/null
    shift 2
  done
  e2e_db add-usb "$file" 'USB\VID_1234&PID_5678\0001' >/dev/null
}

# e2e_secret_app NAME: e2e_app_dir with a database whose password is "secret", with password
# logon allowed (USB checking off) and one device registered, so no warning holds up the
# start; prints the folder.
e2e_secret_app() {
  local dir
  dir=$(e2e_app_dir "$1")
  e2e_device_db "$dir/UsbConfig.mdb" secret IsValidateUsb 0
  echo "$dir"
}

# e2e_start_varnok DIR [ENV=VALUE...]: starts DIR/varnok in the background (E2E_PID), its
# output in DIR/varnok.log, with a ready file DIR/ready.
e2e_start_varnok() {
  local dir=$1
  shift
  rm -f "$dir/ready"
  e2e_spawn env VARNOK_READY_FILE="$dir/ready" "$@" "$dir/varnok" >"$dir/varnok.log" 2>&1
}
e2e_ready() { grep -q '^ready$' "$1/ready" 2>/dev/null; }

# The lock screen. e2e_lock_window PID: the program's lock window, a mapped
# override-redirect window at the origin as large as the screen; empty when none.
e2e_lock_window() {
  local id info size
  size=$(xdpyinfo | awk '/dimensions:/ {print $2}')
  for id in $(e2e_visible_windows "$1"); do
    info=$(xwininfo -id "$id")
    [[ $info == *"Override Redirect State: yes"* ]] || continue
    [ "$(awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
      /Width:/ {w = $2} /Height:/ {h = $2} END {print x "," y " " w "x" h}' <<<"$info")" = "0,0 $size" ] &&
      echo "$id" && return 0
  done
  return 0
}
e2e_panel_shown() { [ -n "$(xdotool search --onlyvisible --class tint2 2>/dev/null)" ]; }
# Locked: the lock window covers the screen and the panel is hidden; unlocked: neither.
e2e_locked() { [ -n "$(e2e_lock_window "$1")" ] && ! e2e_panel_shown; }
e2e_unlocked() { [ -z "$(e2e_lock_window "$1")" ] && e2e_panel_shown; }
e2e_override_redirect() { xwininfo -id "$1" | grep -q 'Override Redirect State: yes'; }
# The window that has the keyboard focus, in decimal as xdotool prints window ids.
e2e_focus() { xdotool getwindowfocus 2>/dev/null; }
e2e_focused() { [ "$(e2e_focus)" = "$1" ]; }
# e2e_double_click X Y: two clicks close enough in time for a double-click.
e2e_double_click() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; }

# The notification area. e2e_panel_windows: every window inside a tint2 panel (the icons
# docked there), in decimal, one a line.
e2e_panel_windows() {
  local panel id
  for panel in $(xdotool search --class tint2 2>/dev/null || true); do
    for id in $(xwininfo -tree -id "$panel" 2>/dev/null | grep -o '^ *0x[0-9a-f]*' || true); do
      echo "$((id))"
    done
  done
}
# e2e_tray_icon PID: the window of the process docked in the panel, in decimal; empty when
# none.
e2e_tray_icon() {
  local docked
  docked=$(e2e_panel_windows)
  [ -n "$docked" ] || return 0
  xdotool search --pid "$1" 2>/dev/null | grep -xF -e "$docked" | head -n1 || true
}
e2e_tray_docked() { [ -n "$(e2e_tray_icon "$1")" ]; }
# e2e_tray_menu_key PID KEY: once the process's tray icon is docked, its menu opened with a
# right click and the item whose underlined letter is KEY chosen.
e2e_tray_menu_key() {
  e2e_wait_for 10 "the tray icon" e2e_tray_docked "$1" || e2e_fail "no tray icon"
  e2e_tray_click "$1" 3
  e2e_wait_for 5 "the tray menu" e2e_has_popup "$1" || e2e_fail "no tray menu"
  xdotool key "$2"
}
# e2e_tray_click PID ARGS...: xdotool's click ARGS on the middle of the process's tray icon.
e2e_tray_click() {
  local pid=$1 x y w h
  shift
  read -r x y w h <<<"$(e2e_geometry "$(e2e_tray_icon "$pid")")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$@"
}

# e2e_geometry WINDOW: "X Y WIDTH HEIGHT" of the window's own area on the screen. (xdotool's
# getwindowgeometry is off by the frame for a window the window manager has reparented.)
e2e_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# The program's forms. e2e_control_xy WINDOW LEFT TOP WIDTH HEIGHT: the screen point in the
# middle of a control laid out in twips from the window's client corner (15 twips a pixel
# at Xvfb's 96 dpi), as "X Y".
e2e_control_xy() {
  local x y
  read -r x y _ <<<"$(e2e_geometry "$1")"
  echo $((x + ($2 + $4 / 2) / 15)) $((y + ($3 + $5 / 2) / 15))
}
# e2e_click_control WINDOW LEFT TOP WIDTH HEIGHT: a left click in the middle of the control.
e2e_click_control() {
  local x y
  read -r x y <<<"$(e2e_control_xy "$@")"
  xdotool mousemove "$x" "$y" click 1
}

# Message boxes, as the trace (VARNOK_TRACE=1) announces them before they show:
# msgbox OWNER STYLE "CAPTION" "TEXT". e2e_boxes LOG LINE: how often LINE is in LOG.
e2e_boxes() { grep -cxF -- "$2" "$1" || true; }
# e2e_box_ok PID LOG N LINE: waits for the Nth box LINE, presses OK (Enter) in it and waits
# for it to go.
e2e_box_ok() {
  local pid=$1 log=$2 n=$3 line=$4 caption box
  caption=$(sed 's/^msgbox [^ ]* [0-9]* "\([^"]*\)".*/\1/' <<<"$line")
  e2e_wait_for 10 "box $n: $line" eval '[ "$(e2e_boxes "$log" "$line")" -ge "$n" ]' ||
    e2e_fail "no box $line; log: $(cat "$log")"
  e2e_wait_for 10 "the box's window" e2e_has_window "$caption" "$pid" || e2e_fail "no window $caption"
  box=$(e2e_window "$caption" "$pid")
  e2e_key "$box" Return
  e2e_wait_for 10 "the box to go" eval '! e2e_has_window "$caption" "$pid"' || e2e_fail "box $caption stayed"
}

# e2e_type_password PID PASSWORD: into the program's logon dialog once it has the focus
# (while locked it is override-redirect: no window manager hands the focus over), then Enter.
e2e_type_password() {
  local logon
  logon=$(e2e_window "登陆验证" "$1")
  [ -n "$logon" ] || e2e_fail "no logon dialog to type into"
  e2e_await_focus "$logon"
  xdotool type --delay 10 "$2"
  xdotool key Return
}

# e2e_settings_logon PID PASSWORD: VARNOK_SHOW_MAIN=1 asks for the settings window as the
# tray icon's double-click does: waits for the logon dialog it opens and gives the password.
e2e_settings_logon() {
  e2e_wait_for 20 "the logon dialog before the settings" e2e_has_window "登陆验证" "$1" ||
    e2e_fail "no logon dialog; windows: $(e2e_describe_windows "$1")"
  e2e_type_password "$1" "$2"
}

# e2e_popup PID: the program's open pop-up menu (the tray menu), its one visible
# override-redirect window while unlocked; empty when none.
e2e_popup() {
  local id
  for id in $(e2e_visible_windows "$1"); do
    e2e_override_redirect "$id" && echo "$id" && return 0
  done
  return 0
}
e2e_has_popup() { [ -n "$(e2e_popup "$1")" ]; }

# e2e_window_shot WINDOW NAME: the window with the window manager's frame around it, once
# the screen has stopped changing, to $E2E_TMP/NAME.png; prints the path.
e2e_window_shot() {
  local file="$E2E_TMP/$2.png" frame
  # The frame is the parent openbox gave it; a window of the root's own has none, nor has
  # an override-redirect one (in the overlay window while locked).
  e2e_override_redirect "$1" ||
    frame=$(xwininfo -children -id "$1" |
      awk '/Root window id:/ {r = $4} /Parent window id:/ {p = $4} END {if (p != r) print p}')
  E2E_LAST_FRAME=""
  e2e_wait_for 5 "a still screen" e2e_screen_still || true
  import -window "${frame:-$1}" "$file"
  echo "$file"
}

# e2e_start_grab_holder: another client holding the keyboard and the pointer (grab_holder.cpp),
# as an open menu does, once it has them; its process is E2E_HOLDER_PID.
e2e_grab_holder_bin() { echo "$(dirname "$VARNOK_BIN_DIR")/tests/e2e/grab-holder"; }
e2e_start_grab_holder() {
  local bin
  bin=$(e2e_grab_holder_bin)
  [ -x "$bin" ] || e2e_fail "no grab holder at $bin (build it first)"
  e2e_spawn "$bin" >"$E2E_TMP/holder.out"
  E2E_HOLDER_PID=$E2E_PID
  e2e_wait_for 10 "the other client's grab" grep -q held "$E2E_TMP/holder.out" || e2e_fail "no grab"
}

# e2e_start_victim: another program's window, an xterm titled e2e-victim that writes whatever
# reaches it to $E2E_TMP/typed, a line at a time. Sets victim (its window) and typed.
e2e_start_victim() {
  typed="$E2E_TMP/typed"
  e2e_spawn xterm -T e2e-victim -e sh -c "cat > '$typed'"
  e2e_wait_for 10 "the xterm" e2e_has_window e2e-victim || e2e_fail "no xterm"
  victim=$(e2e_window e2e-victim)
}

# e2e_start_typing_victim: e2e_start_victim, and a first line "xbefore" typed into it, so the
# xterm is known to take keys; victim_typed_is TEXT compares what reached it.
victim_typed_is() { [ "$(cat "$typed")" = "$1" ]; }
e2e_start_typing_victim() {
  e2e_start_victim
  e2e_key "$victim" x
  xdotool type before
  xdotool key Return
  e2e_wait_for 10 "the xterm to take keys" victim_typed_is xbefore ||
    e2e_fail "xterm got: $(cat "$typed")"
}

# e2e_victim_untouched: once unlocked the xterm takes keys again, and nothing typed while
# the screen was locked ever reached it.
e2e_victim_untouched() {
  xdotool getwindowname "$victim" >/dev/null 2>&1 || e2e_fail "the xterm is gone (closed while locked?)"
  e2e_key "$victim" a
  xdotool type fter
  xdotool key Return
  e2e_wait_for 10 "the xterm's next line" grep -q after "$typed" ||
    e2e_fail "xterm got: $(cat "$typed")"
  victim_typed_is $'xbefore\nafter' ||
    e2e_fail "keys typed while locked reached the xterm: $(od -c "$typed")"
}
