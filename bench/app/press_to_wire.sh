#!/usr/bin/env bash
# Press-to-wire time of velmora-panel: the program on a virtual X display of its own, clicked
# by bench_press_to_wire, which is also the server and times the value records' arrival.
#
#   bench/app/press_to_wire.sh [BUILD_DIR] [PRESSES]
#
# BUILD_DIR defaults to build/ and must hold velmora-panel and bench_press_to_wire. Needs Xvfb
# and xdotool. Everything it starts is stopped when it ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
presses=${2:-20}
panel=$build/src/app/velmora-panel
helper=$build/bench/app/bench_press_to_wire
for program in "$panel" "$helper"; do
    [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display number and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

timeout 240 "$helper" --drive-root "$work/drives" --presses "$presses" >"$work/helper.log" 2>&1 &
helper_pid=$!
pids+=("$helper_pid")
port=
for _ in $(seq 100); do
    port=$(sed -n 's/^discovery-port \([0-9]*\)$/\1/p' "$work/helper.log")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "bench_press_to_wire did not start" >&2; cat "$work/helper.log" >&2; exit 1; }

env -u QT_QPA_PLATFORM "$panel" --drive-root "$work/drives" --discovery-port "$port" \
    >"$work/panel.log" 2>&1 &
pids+=($!)

status=0
wait "$helper_pid" || status=$?
echo "display $DISPLAY, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$work/helper.log"
if [ "$status" -ne 0 ]; then
    echo "--- panel output ---" >&2
    cat "$work/panel.log" >&2
fi
exit "$status"
