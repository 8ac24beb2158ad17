#!/usr/bin/env bash
# On a Wayland session (headless sway with Xwayland, a foot terminal) the program started
# locked shows no X11 cover and claims no lock: it asks the login manager (the mock on a
# private system bus) to lock the session, logs why, and says once in a message box what the
# key can do there; the second start does not say it again, and `varnok --lock` asks the login
# manager too. A control first shows that keys
# typed with wtype reach the terminal while nothing locks, so a refusal is told from a broken
# desktop. sway refuses to run as root: as root the test runs itself as a user made for it.
source "$(dirname "$0")/lib.sh"

user=varnok-e2e
if [ "$(id -u)" -eq 0 ]; then
  for tool in sway Xwayland foot wtype swaymsg runuser; do
    command -v "$tool" >/dev/null || { e2e_log "SKIP: $tool is missing (tools/install-deps)"; exit 0; }
  done
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /bin/sh "$user" ||
    { e2e_log "SKIP: no user $user could be made to run sway"; exit 0; }
  exec runuser -u "$user" -- env -i PATH="$PATH" TMPDIR="${TMPDIR:-/tmp}" \
    VARNOK_BIN_DIR="$VARNOK_BIN_DIR" E2E_PATIENCE="${E2E_PATIENCE:-4}" bash "$0" "$@"
fi
source "$(dirname "$0")/session_lib.sh"

e2e_init
session_start_bus
session_start_logind

cat >"$E2E_TMP/sway.config" <<CONFIG
xwayland enable
exec env > "$E2E_TMP/sway.env"
exec foot sh -c 'cat > "$E2E_TMP/typed"'
CONFIG
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  e2e_spawn sway --config "$E2E_TMP/sway.config" >"$E2E_TMP/sway.log" 2>&1
sway_env() { grep -q '^DISPLAY=' "$E2E_TMP/sway.env" 2>/dev/null && grep -q '^WAYLAND_DISPLAY=' "$E2E_TMP/sway.env"; }
e2e_wait_for 20 "sway and its Xwayland" sway_env || e2e_fail "no sway; log: $(cat "$E2E_TMP/sway.log")"
export DISPLAY WAYLAND_DISPLAY SWAYSOCK
DISPLAY=$(sed -n 's/^DISPLAY=//p' "$E2E_TMP/sway.env")
WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$E2E_TMP/sway.env")
SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$E2E_TMP/sway.env")
foot_up() { swaymsg -t get_tree | grep -q '"app_id": "foot"'; }
e2e_wait_for 20 "the terminal" foot_up || e2e_fail "no foot; log: $(cat "$E2E_TMP/sway.log")"

# The control: with nothing locking, typed keys reach the terminal.
# Typed again until it arrives: the terminal takes keys only once sway has focused it.
typed_arrives() {
  local i
  wtype "before the start" && wtype -k Return
  for i in 1 2 3 4 5 6 7 8 9 10; do
    grep -qx "before the start" "$E2E_TMP/typed" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
e2e_wait_for 10 "keys in the terminal" typed_arrives ||
  e2e_fail "wtype does not reach foot: the desktop is broken, nothing can be told"

# The notice's first line as the trace announces it (the text goes on over more lines).
notices() { grep -c '^msgbox - 64 "提示" "这是 Wayland 会话：.*注册的USB钥匙不能控制它的解锁' "$dir/varnok.log" || true; }
dir=$(e2e_secret_app app)
e2e_db set "$dir/UsbConfig.mdb" IsStartLock 1 >/dev/null
start_app() {
  e2e_start_varnok "$dir" VARNOK_TRACE=1 XDG_SESSION_ID=c1 QT_QPA_PLATFORM=xcb
  pid=$E2E_PID
}
start_app
lock_calls_are() { [ "$(logind calls Lock)" = "$1" ]; }
e2e_wait_for 20 "the session's lock asked of the login manager" lock_calls_are 1 ||
  e2e_fail "Lock called $(logind calls Lock) times; log: $(log)"
grep -q 'session: Wayland (WAYLAND_DISPLAY=' "$dir/varnok.log" || e2e_fail "the session's kind not logged; log: $(log)"
grep -q 'lock: Wayland session: the login manager was asked to lock it' "$dir/varnok.log" ||
  e2e_fail "why the session is locked is not logged; log: $(log)"

# The notice, once. Enter in the box sway focuses closes it, and the start goes on to its
# end: pressed again until then (an Enter before the box has the focus goes to the terminal).
e2e_wait_for 20 "the Wayland notice" eval '[ "$(notices)" = 1 ]' ||
  e2e_fail "no notice; log: $(log)"
enter_until_started() {
  local i
  wtype -k Return
  for i in 1 2 3 4 5 6 7 8 9 10; do
    e2e_ready "$dir" && return 0
    sleep 0.1
  done
  return 1
}
e2e_wait_for 20 "the start past the notice" enter_until_started || e2e_fail "no start; log: $(log)"

# No X11 cover, no claim of a lock.
[ -z "$(e2e_lock_window "$pid")" ] || e2e_fail "an X11 lock cover is shown"
! grep -q '^lock covered\|^session hint locked' "$dir/varnok.log" || e2e_fail "a lock was claimed; log: $(log)"
session_hint_is false || e2e_fail "the locked hint was set"

# The second start asks again and says nothing more.
kill "$pid"
e2e_wait_for 10 "the program's end" e2e_gone "$pid" || e2e_fail "the program did not end"
start_app
e2e_wait_for 20 "the second start" e2e_ready "$dir" || e2e_fail "no second start; log: $(log)"
e2e_wait_for 20 "the second lock asked" lock_calls_are 2 || e2e_fail "Lock called $(logind calls Lock) times"
[ "$(notices)" = 0 ] || e2e_fail "the notice came again; log: $(log)"

# varnok --lock takes the same way: the login manager is asked again, and the answer is yes.
"$dir/varnok" --lock || e2e_fail "varnok --lock failed on the Wayland session; log: $(log)"
lock_calls_are 3 || e2e_fail "varnok --lock: Lock called $(logind calls Lock) times; log: $(log)"
[ -z "$(e2e_lock_window "$pid")" ] || e2e_fail "varnok --lock showed an X11 lock cover"
e2e_log "ok"
