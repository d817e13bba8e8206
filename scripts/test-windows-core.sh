#!/usr/bin/env bash
# Builds the standard-library core (protocol, panel model, schedules, WAV files, settings,
# strokes) for 64-bit Windows with mingw-w64 and runs its unit tests under wine, so the Windows
# build of the core, the Winsock side of the sockets included, stays proven. Run by test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/build.sh" --windows

# A wine prefix of its own, made for this run and removed with its wine server at the end.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
wineboot --init >/dev/null 2>&1 || true

echo "== tests in build-windows (under wine)"
(cd "$root/build-windows" && ctest --output-on-failure --timeout 300 -j"$(nproc)")
