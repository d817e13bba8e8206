#!/usr/bin/env bash
# Installs what is missing, builds, and starts the panel program.
# Without a display, the panel runs on a virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

export VELMORA_DRIVE_ROOT="${VELMORA_DRIVE_ROOT:-$root/build/demo-drives}"
mkdir -p "$VELMORA_DRIVE_ROOT/C/Orvantis"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: starting a virtual one (Xvfb :77)."
    Xvfb :77 -screen 0 1920x1080x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    export DISPLAY=:77
    sleep 1
fi

exec "$root/build/src/app/velmora-panel" "$@"
