#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo (tools/demo/velmora-demo) with the
# programs of the build and the examples of the repository. Arguments go to velmora-panel.
#
# VELMORA_BUILD_DIR names a build folder of your own to take the programs from; then nothing is
# installed or built. The demo's drive folder, logs and screenshot (demo.png) are kept in the
# build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build="${VELMORA_BUILD_DIR:-}"
if [ -z "$build" ]; then
    build="$root/build"
    "$root/scripts/install-deps.sh"
    "$root/scripts/build.sh"
fi
build=$(cd "$build" && pwd)

export VELMORA_PANEL="$build/src/app/velmora-panel"
export VELMORA_SIM="$build/tools/sim/velmora-sim"
export VELMORA_SETTINGS_TOOL="$build/tools/settings/velmora-settings"
export VELMORA_EXAMPLES="$root/examples"
export VELMORA_DEMO_DIR="${VELMORA_DEMO_DIR:-$build}"
export VELMORA_DRIVE_ROOT="${VELMORA_DRIVE_ROOT:-$build/demo-drives}"
exec "$root/tools/demo/velmora-demo" "$@"
