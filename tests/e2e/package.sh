#!/usr/bin/env bash
# The Debian package builds from the build folder, holds the installed files, passes lintian
# without an error, and the program unpacked from it starts as an installed one does.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
e2e_init

deb=$("$E2E_REPO/tools/package" "$(dirname "$VARNOK_BIN_DIR")" "$E2E_TMP/out" 2>"$E2E_TMP/package.log") ||
  e2e_fail "tools/package failed: $(tail -n 20 "$E2E_TMP/package.log")"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in usr/bin/varnok usr/bin/varnok-db usr/libexec/varnok/varnok-watchdog \
  usr/share/applications/varnok.desktop usr/share/metainfo/org.varnok.varnok.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/varnok.svg usr/share/icons/hicolor/16x16/apps/varnok.png \
  usr/share/icons/hicolor/256x256/apps/varnok.png usr/share/man/man1/varnok.1.gz \
  usr/share/man/man1/varnok-db.1.gz usr/share/varnok/UsbConfig.mdb usr/share/doc/varnok/copyright \
  usr/share/doc/varnok/changelog.Debian.gz; do
  grep -qxF "./$file" <<<"$contents" || e2e_fail "not in the package: $file"
done
dpkg-deb --field "$deb" Depends | grep -q libsqlcipher || e2e_fail "no computed dependencies"

# lintian is installed on demand; where that is impossible the check is skipped, not failed.
if ! command -v lintian >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  lintian_install() {
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends lintian \
      >>"$E2E_TMP/apt.log" 2>&1
  }
  lintian_install || { $sudo apt-get update -qq >>"$E2E_TMP/apt.log" 2>&1 && lintian_install; } || true
fi
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$E2E_TMP/lintian.log" 2>&1 ||
    e2e_fail "lintian: $(cat "$E2E_TMP/lintian.log")"
else
  e2e_log "SKIPPED the lintian check: lintian is missing and could not be installed"
fi

unpacked="$E2E_TMP/unpacked"
dpkg-deb -x "$deb" "$unpacked"
e2e_start_desktop
install_check_program "$unpacked/usr" bob
e2e_log "ok"
