#!/usr/bin/env bash
# Builds disctrail for web browsers into build-web/site/ (the page, the program's script
# with its wasm inside, and the icon: copy the folder as it is to any static host, or open
# its index.html from disk), with Debian's
# Emscripten, then serves it on 127.0.0.1 and prints the address.
#   scripts/web.sh [PORT]     build, then serve on PORT (8000 by default) until Ctrl+C
#   scripts/web.sh --build    build only
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh web
# Debian's Emscripten finds its JavaScript modules (acorn) where Debian's node keeps them,
# which a node from elsewhere does not search.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build build-web --target disctrail
if [ "${1:-}" = --build ]; then
  echo "web.sh: the site is in build-web/site/: open its index.html, or copy the folder as it is to any static host"
  exit 0
fi

port=${1:-8000}
echo "disctrail: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
