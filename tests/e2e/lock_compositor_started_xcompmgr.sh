#!/usr/bin/env bash
# A compositor (xcompmgr) started while locked, then ended: compositor_lib.sh.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
source "$(dirname "$0")/compositor_lib.sh"
compositor_while_locked xcompmgr
