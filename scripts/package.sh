#!/usr/bin/env bash
# Builds the Debian package, disctrail_VERSION_ARCH.deb in the project's root, with Debian's
# own tools (dpkg-buildpackage and debhelper, from debian/), from a copy of the source tree
# as it stands: a package build writes beside its tree, and this keeps that out of the
# checkout. Install it with `apt install ./disctrail_*.deb`, remove it with `apt purge disctrail`.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd -P)"

scripts/ensure-packages.sh package
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripts/copy-tree.sh "$work/disctrail"
echo "package.sh: building the package with dpkg-buildpackage (its log: only on failure)"
if ! (cd "$work/disctrail" && dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  exit 1
fi
for deb in "$work"/disctrail_*.deb; do
  mv "$deb" "$root/"
  echo "package.sh: built $(basename "$deb")"
done
