#!/usr/bin/env bash
# A database that cannot be opened, or none at all (a folder of that name is none), ends
# the start with its box; after OK the program is gone, and the file is exactly as it was.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_desktop

# case  | how the folder is prepared              | expected box (owner style caption text)
cases=(
  'wrong-password|keyed other|- 16 "提示" "连接数据库未成功！"'
  'not-a-database|text|- 16 "提示" "连接数据库未成功！"'
  'missing|none|frmMain 16 "提示" "没有发现数据库文件!!"'
  'a-folder|folder|frmMain 16 "提示" "没有发现数据库文件!!"'
)

for c in "${cases[@]}"; do
  IFS='|' read -r name prepare expected <<<"$c"
  dir=$(e2e_app_dir "$name")
  db="$dir/UsbConfig.mdb"
  case $prepare in
    keyed*) VARNOK_DB_PASSWORD=${prepare#keyed } e2e_db init "$db" >/dev/null ;;
    text) printf 'Standard Jet DB\nnot a database\n' >"$db" ;;
    folder) mkdir "$db" ;;
    none) ;;
  esac
  [ -f "$db" ] && cp "$db" "$dir/before.mdb"

  e2e_start_varnok "$dir" VARNOK_TRACE=1
  pid=$E2E_PID
  e2e_wait_for 20 "the box of $name" e2e_has_window "提示" "$pid" ||
    e2e_fail "$name: no box; log: $(cat "$dir/varnok.log")"
  grep -qxF "msgbox $expected" "$dir/varnok.log" || e2e_fail "$name: box: $(cat "$dir/varnok.log")"
  e2e_keep_shot "$(e2e_screenshot "database-$name")"

  e2e_key "$(e2e_window "提示" "$pid")" Return
  e2e_wait_for 10 "$name to end" e2e_gone "$pid" || e2e_fail "$name: still running after OK"
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || e2e_fail "$name: ended with status $rc"
  [ ! -e "$dir/ready" ] || e2e_fail "$name: the start went on"
  if [ -e "$dir/before.mdb" ]; then
    cmp -s "$db" "$dir/before.mdb" || e2e_fail "$name: the database file changed"
  elif [ "$prepare" = folder ]; then
    [ -d "$db" ] && [ -z "$(ls -A "$db")" ] || e2e_fail "$name: the folder changed"
  else
    [ ! -e "$db" ] || e2e_fail "$name: a database file was created"
  fi
  e2e_log "$name ok"
done
