#!/usr/bin/env bash
# The program's layers run one way: a folder of src/ includes only folders of its own layer or
# below. From the top:
#
#   5  platform/qt platform/sim   the backends, whose main builds the program on a desktop
#   4  app                        the composition root: builds the platform, state and windows
#   3  forms                      the windows, the hot-key dispatch and the tray menu's items
#   2  hotkeys lock shell skin    the mechanisms: hot-key text and registration, keyboard
#                                 filter, logon throttle, tray icon, registry, skin control
#   1  state platform/linux       the state the windows share; Linux services
#   0  config platform watchdog   the database and cipher, the platform boundary, the
#                                 watchdog's protocol
#
# The crash watchdog includes nothing but its own folder. A folder not in the table fails, so
# a new one is given its place. Prints every offending line and fails when there is one.
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../.." && pwd)/src}

declare -A level=(
  [platform/qt]=5 [platform/sim]=5
  [app]=4
  [forms]=3
  [hotkeys]=2 [lock]=2 [shell]=2 [skin]=2
  [state]=1 [platform/linux]=1
  [config]=0 [platform]=0 [watchdog]=0
)

# The layer of a folder: that of its longest listed prefix; empty when none.
layer_of() {
  local dir=$1
  while :; do
    if [[ -n ${level[$dir]+set} ]]; then
      echo "${level[$dir]}"
      return
    fi
    [[ $dir == */* ]] || return 0
    dir=${dir%/*}
  done
}

bad=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  from=$(dirname "$rel")
  from_level=$(layer_of "$from")
  if [[ -z $from_level ]]; then
    echo "$rel: folder $from has no layer; place it in tests/layering/one-way.sh"
    bad=1
    continue
  fi
  while IFS=: read -r line include; do
    to=$(dirname "$include")
    [[ $to == . ]] && continue
    to_level=$(layer_of "$to")
    if [[ $from == watchdog && $to != watchdog ]]; then
      echo "$rel:$line: the watchdog includes $include"
      bad=1
    elif [[ -z $to_level ]]; then
      echo "$rel:$line: $include is in no layer"
      bad=1
    elif ((to_level > from_level)); then
      echo "$rel:$line: $from (layer $from_level) includes $include (layer $to_level)"
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
    sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((bad)); then
  echo "one-way: the lines above include a higher layer" >&2
  exit 1
fi
echo "one-way: every include stays in its layer or goes down"
