#!/usr/bin/env bash
# Builds the Debian package from the plain build in build/ and checks it with lintian (an error
# fails; warnings are shown). The package lands in build/ and its path is the last line printed:
#   sudo apt install ./build/velmora-panel_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

echo "== packaging in build"
rm -f "$root"/build/velmora-panel_*.deb
if ! (cd "$root/build" && cpack -G DEB >cpack.log 2>&1); then
    cat "$root/build/cpack.log" >&2
    exit 1
fi
deb=$(ls "$root"/build/velmora-panel_*.deb)
# Manual pages are the one thing the package does not have yet.
status=0
report=$(lintian --fail-on error --suppress-tags no-manual-page,initial-upload-closes-no-bugs \
    "$deb" 2>&1) || status=$?
# (Its progress line, spaces and carriage returns, is left out.)
tr '\r' '\n' <<<"$report" | grep -v -e 'running with root privileges' -e '^[[:space:]]*$' >&2 ||
    true
if [ "$status" -ne 0 ]; then
    echo "lintian found errors in $deb" >&2
    exit 1
fi
echo "$deb"
