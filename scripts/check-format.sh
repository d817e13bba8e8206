#!/usr/bin/env bash
# Fails when a source file differs from what the committed .clang-format makes of it, so that
# a change is formatted before anything is built. Prints the files to run `clang-format -i` on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mapfile -t files < <(find src tools tests bench -type f \( -name '*.cpp' -o -name '*.h' \) \
    -not -path 'tests/fuzz/corpus/*' | sort)
unformatted=()
for file in "${files[@]}"; do
    if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done
if ((${#unformatted[@]} > 0)); then
    echo "These files are not formatted with the repository's .clang-format:" >&2
    printf '    %s\n' "${unformatted[@]}" >&2
    echo "Run: clang-format -i FILE... and build again." >&2
    exit 1
fi
echo "== format: ${#files[@]} files as .clang-format makes them"
