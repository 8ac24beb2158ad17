#!/usr/bin/env bash
# A compositor (picom, drawing with XRender as Xvfb allows) started while locked, then ended:
# compositor_lib.sh.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lock_lib.sh"
source "$(dirname "$0")/compositor_lib.sh"
compositor_while_locked picom --backend xrender --config /dev/null
