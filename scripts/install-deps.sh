#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, and only the missing ones; silent when
# everything is there. Run as root or with sudo available.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config clang-format
    qt6-base-dev qt6-multimedia-dev libqt6multimedia6 libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xdotool x11-utils imagemagick fonts-dejavu-core
    pulseaudio pulseaudio-utils sox espeak-ng ffmpeg
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
