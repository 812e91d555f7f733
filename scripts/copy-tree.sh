#!/usr/bin/env bash
# Copies the source tree as it stands into DIR, for a build that must not write beside
# the checkout: git's files where this is a checkout (those deleted meanwhile left out),
# otherwise everything but builds and packages.
#   scripts/copy-tree.sh DIR
set -euo pipefail
cd "$(dirname "$0")/.."
destination=$1
mkdir -p "$destination"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' file; do
    [ -e "$file" ] && cp --parents -- "$file" "$destination"
  done < <(git ls-files -z --cached --others --exclude-standard)
else
  tar --exclude='./build*' --exclude='./*.deb' -cf - . | tar -C "$destination" -xf -
fi
