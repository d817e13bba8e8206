#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh              plain build in build/
#   scripts/build.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/build.sh --windows    the standard-library core and its tests for 64-bit Windows
#                                 (mingw-w64), in build-windows/
# The build is quiet when it succeeds; when it fails, the compiler's output is shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir="$root/build"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
    dir="$root/build-asan"
    flags+=(-DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
elif [ "${1:-}" = "--windows" ]; then
    dir="$root/build-windows"
    flags+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DVELMORA_CORE_ONLY=ON
            -DVELMORA_GTEST_SOURCE_DIR=/usr/src/googletest)
fi

mkdir -p "$dir"
log="$dir/build.log"
echo "== building in ${dir#"$root"/}"
if ! { cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" && ninja -C "$dir"; } >"$log" 2>&1; then
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
    echo "build failed; the whole log is in $log" >&2
    exit 1
fi
