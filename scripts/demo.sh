#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo: the server simulator with the example
# panel on loopback, and the panel program connected to it. Without a display, both run with a
# virtual X display (Xvfb :77); a screenshot is then written to build/demo.png every few seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# The demo keeps its own drive folder, so it never touches a real station's settings.
export VELMORA_DRIVE_ROOT="${VELMORA_DRIVE_ROOT:-$root/build/demo-drives}"
mkdir -p "$VELMORA_DRIVE_ROOT/C/Orvantis"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: the panel runs on a virtual one (Xvfb :77); see build/demo.png."
    Xvfb :77 -screen 0 1280x800x24 >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=:77
    sleep 1
    (while sleep 5; do import -window root "$root/build/demo.png" 2>/dev/null || true; done) &
    pids+=($!)
fi

# The simulator: its first output line names the ports it listens on.
sim_log="$root/build/demo-sim.log"
"$root/build/tools/sim/velmora-sim" --port 0 --panel "$root/examples/demo-panel.json" \
    --file "$root/examples/logo.png" >"$sim_log" &
pids+=($!)
for _ in $(seq 50); do
    [ -s "$sim_log" ] && break
    sleep 0.1
done
port=$(head -n 1 "$sim_log" | sed -n 's/.*"discoveryPort":\([0-9]*\).*/\1/p')
if [ -z "$port" ]; then
    echo "velmora-sim did not start; see $sim_log" >&2
    exit 1
fi
echo "velmora-sim listens on 127.0.0.1:$port (log: $sim_log)"

# A settings file that points the panel at the simulator and picks the demo panel.
settings="$VELMORA_DRIVE_ROOT/C/Orvantis/Panel.vlx"
"$root/build/tools/settings/velmora-settings" "$settings" --server 127.0.0.1 --panel Demo \
    --far-name "Demo station" --on-top 0 --rect 0,0,1280,800

"$root/build/src/app/velmora-panel" --discovery-port "$port" "$@"
