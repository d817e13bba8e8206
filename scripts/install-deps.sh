#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, and only the missing ones; silent when
# everything is there. Run as root or with sudo available.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config clang-format
    qt6-base-dev qt6-multimedia-dev libqt6multimedia6 libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb openbox xdotool x11-utils imagemagick fonts-dejavu-core
    pulseaudio pulseaudio-utils sox espeak-ng ffmpeg locales
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    g++-mingw-w64-x86-64-posix googletest wine wine64
    dpkg-dev lintian dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A test runs under a German locale (decimal comma) to prove that numbers on the wire do not
# follow it.
if ! locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; then
    echo "Generating the de_DE.UTF-8 locale"
    $sudo sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen
    $sudo locale-gen >/dev/null
fi
