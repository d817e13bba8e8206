#!/usr/bin/env bash
# Fails on an include in src/ that runs against the layer order: a folder includes its own
# headers and those of the layers below it, never a layer above nor a peer on its own line.
# Tools, tests and benchmarks may include anything and are not scanned. The CMake links say the
# same per target (each library sees only the folders it links); this says it for the whole tree
# in one place, and keeps the links from growing upward.
#   scripts/check-layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# Lowest first. A new folder under src/ joins one of these lines (or a new one) before it builds.
layers=(
    "platform"
    "net"
    "audio winmsg resources"
    "controls"
    "layers draw schedule video"
    "panel"
    "app"
)

order=""
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
        order+="$folder=$i "
    done
done

cd "$root"
status=0
for dir in src/*/; do
    folder=$(basename "$dir")
    case " $order" in
        *" $folder="*) ;;
        *)
            echo "src/$folder: in no layer; add it to the layer list in scripts/check-layers.sh"
            status=1
            ;;
    esac
done

# grep prints FILE:LINE:TEXT; awk keeps the edges the order does not allow.
if ! grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' src \
        --include='*.h' --include='*.hpp' --include='*.cpp' |
    awk -v order="$order" '
        BEGIN {
            n = split(order, pairs, " ")
            for (i = 1; i <= n; i++) {
                split(pairs[i], kv, "=")
                level[kv[1]] = kv[2]
            }
        }
        {
            split($0, parts, ":")
            file = parts[1]
            line = parts[2]
            split(file, path, "/")
            from = path[2]
            match($0, /"[^"\/]+\//)
            to = substr($0, RSTART + 1, RLENGTH - 2)
            if (from == to) next
            if (!(from in level)) next  # reported above
            if (!(to in level)) {
                printf "%s:%s: %s -> %s: \"%s\" is no layer of src/\n", file, line, from, to, to
                bad = 1
            } else if (level[to] >= level[from]) {
                why = level[to] == level[from] ? "a peer on the same layer" : "a layer above"
                printf "%s:%s: %s -> %s: %s includes %s\n", file, line, from, to, from, why
                bad = 1
            }
        }
        END { exit bad }
    '; then
    status=1
fi

if [ "$status" -ne 0 ]; then
    echo "layer order, lowest first:"
    for i in "${!layers[@]}"; do
        echo "  $i: ${layers[$i]}"
    done
    exit 1
fi
echo "layers: every include in src/ runs downward"
