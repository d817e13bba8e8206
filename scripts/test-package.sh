#!/usr/bin/env bash
# Builds and checks the Debian package (scripts/package.sh); then, as root on a machine where
# the package is not installed yet, installs it with apt, starts the installed programs and
# removes the package again, checking that none of its files stays behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/package.sh"
deb=$(ls "$root"/build/velmora-panel_*.deb)

if [ "$(id -u)" -ne 0 ] || dpkg-query -W velmora-panel >/dev/null 2>&1; then
    echo "== package built and checked; installing it is left out (not root, or installed)"
    exit 0
fi
echo "== installing $deb"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
files=$(dpkg-query -L velmora-panel)
status=0
trap 'apt-get remove --purge -y -qq velmora-panel >/dev/null 2>&1 || true' EXIT

# The installed programs start from PATH and find what they need.
for program in velmora-panel velmora-sim velmora-settings; do
    if ! "$program" --help >/dev/null; then
        echo "installed $program does not start" >&2
        status=1
    fi
done
if ! bash -n "$(command -v velmora-demo)"; then
    status=1
fi
[ -f /usr/share/velmora-panel/examples/demo-panel.json ] || { echo "no demo panel" >&2; status=1; }

apt-get remove --purge -y -qq velmora-panel >/dev/null
trap - EXIT
left=""
while read -r file; do
    # Folders the package shares with the system stay.
    if [ -f "$file" ] || [ -L "$file" ]; then
        left+="$file "
    fi
done <<<"$files"
if [ -n "$left" ]; then
    echo "files left behind after removal: $left" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "== package installs, runs and leaves nothing behind"
exit "$status"
