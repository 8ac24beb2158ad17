#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts every file where a desktop looks for it, and
# the installed program, started by a new user, keeps its settings in ~/.config/varnok/.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
e2e_init
e2e_start_desktop

prefix="$E2E_TMP/prefix"
cmake --install "$(dirname "$VARNOK_BIN_DIR")" --prefix "$prefix" >/dev/null || e2e_fail "cmake --install failed"
for file in bin/varnok bin/varnok-db libexec/varnok/varnok-watchdog share/applications/varnok.desktop \
  share/metainfo/org.varnok.varnok.metainfo.xml share/icons/hicolor/scalable/apps/varnok.svg \
  share/man/man1/varnok.1.gz share/man/man1/varnok-db.1.gz share/varnok/UsbConfig.mdb; do
  [ -f "$prefix/$file" ] || e2e_fail "not installed: $file"
done
for side in 16 22 24 32 48 64 128 256; do
  [ "$(identify -format %wx%h "$prefix/share/icons/hicolor/${side}x$side/apps/varnok.png")" = "${side}x$side" ] ||
    e2e_fail "no ${side}px icon"
done
grep -qx 'Comment\[zh_CN\]=.*' "$prefix/share/applications/varnok.desktop" || e2e_fail "no Chinese comment"

install_check_program "$prefix"
e2e_log "ok"
