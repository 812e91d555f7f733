#!/usr/bin/env bash
# Builds the Debian package and checks it as a user gets it: installed on this machine,
# the installed program run from its installed path under a private Xvfb until a key ends
# it (status 0), the menu entry's Exec naming that program, and Debian's validators
# (lintian, desktop-file-validate, appstreamcli) on the package and what it installed;
# then removed again, none of its files left behind. It installs and removes a package:
# as root, or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh package_check
# The soak driver of the test build starts the Xvfb, waits for the picture and sends the key;
# built apart from build/, which CI's other lane builds and tests in meanwhile.
cmake --preset test -B build-package >/dev/null
cmake --build build-package --target soak >/dev/null
rm -f disctrail_*.deb
scripts/package.sh
deb="$(ls disctrail_*.deb)"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
failed=0
fail() { echo "test-package.sh: FAILED: $*"; failed=1; }

echo "test-package.sh: lintian on $deb"
lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports an error or a warning"

echo "test-package.sh: installing $deb"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb" >/dev/null
installed="$(dpkg-query -L disctrail)"
remove() { as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y disctrail >/dev/null; }
trap 'remove' EXIT

desktop=/usr/share/applications/org.disctrail.disctrail.desktop
metainfo=/usr/share/metainfo/org.disctrail.disctrail.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate"
# What the menu runs: the Exec command looked up on the PATH a Debian desktop has, which
# must be the program the package installed.
command="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
program="$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games command -v "$command" || true)"
if [ "$program" != /usr/games/disctrail ] || ! grep -qx "$program" <<<"$installed"; then
  fail "the menu entry's Exec=$command finds '$program', not the package's /usr/games/disctrail"
fi
echo "test-package.sh: /usr/games/disctrail under Xvfb, ended by a key"
build-package/tests/e2e/soak --seconds 2 --every 10 --no-growth-check -- /usr/games/disctrail || fail "the installed program"

trap - EXIT
echo "test-package.sh: removing the package"
remove
while IFS= read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then
    fail "left behind: $path"
  elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
    fail "left behind, empty and nobody's: $path"
  fi
done <<<"$installed"
rm -f "$deb"
[ "$failed" -eq 0 ] || exit 1
echo "test-package.sh: passed"
