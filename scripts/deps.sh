#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, only when
# one is missing, so a second run costs a dpkg query and nothing else.
set -eu

packages="cmake make g++ clang libsdl2-dev libpng-dev libgl1-mesa-dev libglu1-mesa-dev
libgtest-dev libbenchmark-dev xvfb xdotool imagemagick xfonts-base x11-apps
x11-utils libx11-dev time"
# "deps.sh windows": also the cross compiler and Wine for the Windows game.
if [ "${1:-}" = windows ]; then
    packages="$packages g++-mingw-w64-x86-64-posix wine wine64"
fi

missing=""
for p in $packages; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "deps: installing$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "deps: missing packages:$missing -- run as root or install sudo" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q --no-install-recommends $missing >/tmp/vantor-deps.log 2>&1; then
    $sudo apt-get update -q >>/tmp/vantor-deps.log 2>&1 || true
    $sudo apt-get install -y -q --no-install-recommends $missing >>/tmp/vantor-deps.log 2>&1 || true
fi

still=""
for p in $missing; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
        still="$still $p"
    fi
done
if [ -n "$still" ]; then
    echo "deps: could not install:$still (see /tmp/vantor-deps.log)" >&2
    exit 1
fi
