#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo: the server simulator with the example
# panel on loopback, and the panel program connected to it. Without a display, both run on a
# virtual X display of their own (Xvfb on a free display number, with a window manager), and a
# screenshot is written to build/demo.png every few seconds. Arguments go to velmora-panel.
#
# VELMORA_BUILD_DIR names a build folder of your own to take the programs from; then nothing is
# installed or built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build="${VELMORA_BUILD_DIR:-}"
if [ -z "$build" ]; then
    build="$root/build"
    "$root/scripts/install-deps.sh"
    "$root/scripts/build.sh"
fi
build=$(cd "$build" && pwd)

# The demo keeps its own drive folder, so it never touches a real station's settings.
export VELMORA_DRIVE_ROOT="${VELMORA_DRIVE_ROOT:-$build/demo-drives}"
mkdir -p "$VELMORA_DRIVE_ROOT/C/Orvantis"

pids=()
scratch=$(mktemp -d)
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Qt wants a private runtime folder; a shell without a desktop session has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$scratch/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    # Xvfb takes the first free display number and writes it to the pipe once it is ready, so
    # a second demo gets a display of its own instead of taking over the first one's.
    mkfifo "$scratch/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
    pids+=($!)
    read -r number <"$scratch/display" || true
    if [ -z "${number:-}" ]; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$number"
    if command -v openbox >/dev/null; then
        openbox --sm-disable --startup "touch $scratch/wm-ready" >/dev/null 2>&1 &
        pids+=($!)
        for _ in $(seq 100); do
            [ -e "$scratch/wm-ready" ] && break
            sleep 0.1
        done
    fi
    echo "No display: the panel runs on a virtual one ($DISPLAY); see $build/demo.png."
    (while sleep 5; do import -window root "$build/demo.png" 2>/dev/null || true; done) &
    pids+=($!)
fi

# Without a sound server the panel plays nothing; say so once instead of letting the audio
# library complain about it.
sound_noise='PulseAudioService: pa_context_connect() failed'
if ! pactl info >/dev/null 2>&1; then
    echo "No sound server is running: the demo runs with sound off."
fi

# The simulator: its first output line names the ports it listens on.
sim_log="$build/demo-sim.log"
"$build/tools/sim/velmora-sim" --port 0 --panel "$root/examples/demo-panel.json" \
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
"$build/tools/settings/velmora-settings" "$settings" --server 127.0.0.1 --panel Demo \
    --far-name "Demo station" --on-top 0 --rect 0,0,1280,800

"$build/src/app/velmora-panel" --discovery-port "$port" "$@" \
    2> >(grep -v --line-buffered -F "$sound_noise" >&2) &
panel=$!
pids+=("$panel")
wait "$panel"
