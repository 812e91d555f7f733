#!/usr/bin/env bash
# Makes docs/screenshot.png: disctrail after two seconds on a 640x480 screen of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/snapshot.sh 2 docs/screenshot.png
echo "wrote docs/screenshot.png"
