#!/usr/bin/env bash
# Another client that binds the grab-ending action to a key, presses it with XTEST and grabs
# the keyboard and the pointer, all in one write, wins the race for the grabs: no X11 lock can
# prevent it (the server acts before any other client runs). The lock does not sit silent: the
# event log says so while the other client holds them, and it takes them back as soon as that
# client lets go; from then on keys reach the lock again and nobody else, and the password
# unlocks. The figures (keys the other client got, time without the grabs, time from its
# letting go to the lock holding again) are logged.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop
e2e_start_typing_victim
lock_start_locked

lock_start_thief keymap-thief
taken_line='another program holds the keyboard or the pointer'
back_line='the keyboard and the pointer are held by the lock again'
ns_of() { sed -n "s/^$1 \([0-9]*\)$/\1/p" "$dir/varnok.log" | tail -1; }

attacked=$(date +%s%N)
thief attack
[ "$reply" = "grabbed 1 1" ] || e2e_fail "the attack did not win the race here: $reply"
e2e_wait_for 10 "the event log to say the grabs are taken" grep -q "$taken_line" "$dir/varnok.log" ||
  e2e_fail "the lock sits silent while another client holds its grabs; log: $(log)"
xdotool type stolen
released=$(date +%s%N)
thief release
read -r _ keys <<<"$reply"
e2e_wait_for 10 "the lock to hold again" grep -q "$back_line" "$dir/varnok.log" ||
  e2e_fail "the lock did not take its grabs back; log: $(log)"
back=$(ns_of 'lock covered')
e2e_log "keys to the other client: $keys; without the grabs (at most): $(((back - attacked) / 1000000)) ms, $(((back - released) / 1000000)) ms of them after it let go"

xdotool type leak
lock_unlock
e2e_victim_untouched
e2e_log "ok"
