#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once plain, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the standard-library core once more as a
# Windows build under wine. Benchmarks are built, not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"

jobs=$(nproc)
run_suite() {
    local dir=$1
    echo "== tests in ${dir#"$root"/}"
    (cd "$dir" && ctest --output-on-failure --timeout 600 -j"$jobs")
}

# Cheapest first: an include against the layer order fails before anything compiles.
"$root/scripts/check-layers.sh"
# Then the formatting: an unformatted file fails here, with its name, before the build.
"$root/scripts/check-format.sh"

"$root/scripts/build.sh"
run_suite "$root/build"
# The Debian package of that build: lintian, and an install and removal on this machine.
"$root/scripts/test-package.sh"

"$root/scripts/build.sh" --sanitize
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "$root/build-asan"

# The standard-library core, built for Windows and run under wine.
"$root/scripts/test-windows-core.sh"
