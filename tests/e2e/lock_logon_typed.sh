#!/usr/bin/env bash
# The logon dialog open when the lock comes keeps its keyboard focus: the keyboard grab taken
# as the lock starts moves the focus away from it and back in Qt's eyes only, and Qt must not
# deactivate it. The exit's logon dialog is up, the lock hot key locks under it, and the
# password typed at once, with no click into the dialog first, lands: the program ends.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
e2e_init
e2e_start_desktop

dir=$(e2e_secret_app app)
e2e_start_varnok "$dir" VARNOK_TRACE=1
pid=$E2E_PID

e2e_wait_for 20 "the start to end" e2e_ready "$dir" || e2e_fail "no start; log: $(log)"
lock_under_exit_dialog
e2e_wait_for 10 "the keyboard grab" grep -q '^lock covered' "$dir/varnok.log" ||
  e2e_fail "no grab; log: $(log)"
e2e_type_password "$pid" secret
e2e_wait_for 10 "the program to end" e2e_gone "$pid" ||
  e2e_fail "the password typed without a click did not land; log: $(log)"
e2e_log "ok"
