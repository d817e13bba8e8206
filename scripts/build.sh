#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh              plain build in build/
#   scripts/build.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir="$root/build"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
    dir="$root/build-asan"
    flags+=(-DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi

cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
ninja -C "$dir" | grep -v '^\[' || true
# ninja's status lines are filtered above; its exit status is what counts.
ninja -C "$dir" >/dev/null
