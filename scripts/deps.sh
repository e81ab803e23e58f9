#!/usr/bin/env bash
# Installs the Debian packages one set of commands needs, only those missing:
# a second run costs one dpkg query and prints nothing.
#   deps.sh play    the game and the map tool
#   deps.sh build   the normal tree: the above, the tools and the test programs
#   deps.sh test    make test, all at its start: the above, clang and its
#                   runtimes, Xvfb and what drives the window, the cross
#                   compiler and Wine, Emscripten, Chromium, the packaging tools
#   deps.sh bench   make bench
#   deps.sh windows make windows and its Wine tests: the game and the map
#                   tool, the cross compiler, the icon and installer tools,
#                   Wine and what drives the window
#   deps.sh package make package: the game's packages and Debian's packaging tools
#   deps.sh web     make web and make web-serve: Emscripten (and for the tests Chromium)
#   deps.sh stress  make stress: stress-ng and what the e2e, Wine and browser tests drive
# Without dpkg and apt-get nothing is checked: the build goes on with what is
# there. When a package is missing and cannot be installed (not root and no
# sudo, or apt-get fails), it prints the command to run and exits 1.
# Packages are installed without the ones they only recommend, so whatever a
# command needs of those is listed here: clang's libFuzzer and sanitizer
# runtimes (libclang-rt-dev, the package of the clang that "clang" installs)
# and llvm's symbolizer for readable sanitizer reports of the fuzz build.
set -eu

play="cmake make g++ libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libpng-dev"
build="$play libgtest-dev libx11-dev python3 python3-numpy python3-scipy"
web="cmake make emscripten chromium python3 python3-websocket"
test="$build clang libclang-rt-dev llvm libbenchmark-dev xvfb xdotool imagemagick xfonts-base x11-apps x11-utils x11-xserver-utils time
      emscripten chromium python3-websocket dpkg-dev file fakeroot lintian desktop-file-utils appstream man-db groff-base
      g++-mingw-w64-x86-64-posix wine wine64 icoutils nsis
      pulseaudio pulseaudio-utils"
package="$play dpkg-dev file"
bench="$play libbenchmark-dev xvfb time emscripten chromium python3-websocket
        pulseaudio pulseaudio-utils"
windows="$play googletest g++-mingw-w64-x86-64-posix wine wine64 icoutils nsis libx11-dev python3 xvfb xdotool imagemagick x11-utils
         pulseaudio pulseaudio-utils"
stress="$build stress-ng xvfb xdotool imagemagick xfonts-base x11-apps x11-utils x11-xserver-utils wine wine64 chromium python3-websocket
        pulseaudio pulseaudio-utils"

case "${1:-}" in
    play) packages=$play ;;
    build) packages=$build ;;
    test) packages=$test ;;
    bench) packages=$bench ;;
    web) packages=$web ;;
    windows) packages=$windows ;;
    package) packages=$package ;;
    stress) packages=$stress ;;
    *) echo "usage: scripts/deps.sh play|build|test|bench|web|windows|package|stress" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "deps: no dpkg/apt-get here, packages are not checked (on Debian: $packages)"
    exit 0
fi

# The packages of the set that are not installed.
missing() {
    local installed
    installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | sed -n 's/ install ok installed$//p') || true
    for p in "$@"; do
        case " $(echo $installed) " in
            *" $p "*) ;;
            *) printf '%s ' "$p" ;;
        esac
    done
}

need=$(missing $packages)
[ -z "$need" ] && exit 0
need=${need% }

# The command to give: apt-get as root, through sudo where there is one, and
# without sudo the words "as root".
if [ "$(id -u)" -eq 0 ]; then
    sudo="" how="apt-get install"
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo" how="sudo apt-get install"
else
    sudo="" how="as root: apt-get install"
fi
give_up() {
    echo "deps: $1; to install what is missing run $how $need" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || [ -n "$sudo" ] || give_up "not root and no sudo"

log=$(mktemp "${TMPDIR:-/tmp}/vantor-deps.XXXXXX")
echo "deps: installing $need${sudo:+ (sudo may ask for your password)}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q --no-install-recommends $need >"$log" 2>&1; then
    # A fresh system may have no package lists yet.
    $sudo apt-get update -q >>"$log" 2>&1 || true
    $sudo apt-get install -y -q --no-install-recommends $need >>"$log" 2>&1 || true
fi

need=$(missing $need)
if [ -n "$need" ]; then
    need=${need% }
    give_up "apt-get could not install them (its output is in $log)"
fi
rm -f "$log"
