#!/usr/bin/env bash
# The user the compositors' rows run their sessions as where the tests run as root: sway
# and Xwayland refuse to run as root. A system user, no home, no login; made where it is
# missing. Run as any other user, the rows need none:
# they run their sessions in a user namespace of that user's.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exit 0
getent passwd disctrail-test >/dev/null && exit 0
echo "Making the system user disctrail-test, which the compositors' rows run their sessions as..."
useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin disctrail-test
