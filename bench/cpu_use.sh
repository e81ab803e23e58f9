#!/usr/bin/env bash
# CPU use of the running game against its floor: the game window and a window
# that only clears, blits one fixed frame and swaps (vantor-blit-floor), both at
# 60 Hz, side by side under one Xvfb, each process's own CPU time over 10 s.
# A third window blits a frame that changes every tick, which the software
# renderer must upload anew each time as it must the game's: shown for reading.
#   bench/cpu_use.sh BUILD_DIR [SECONDS]
set -eu
build=${1:-build-bench}
seconds=${2:-10}
game=$build/shell/vantor
floor=$build/bench/vantor-blit-floor
map=$build/work/generated.map
cores=$(nproc)
row() { printf '%-46s %12s %12s %14s %12s %4s %5s %s\n' "$1" - - - - - "$cores" "1  ($2)"; }
label="CPU use under Xvfb at 60 Hz, ${seconds} s"
for need in "$game" "$floor" "$map"; do
    if [ ! -e "$need" ]; then
        row "$label" "not measured: no $need"
        exit 0
    fi
done
command -v Xvfb >/dev/null || { row "$label" "not measured: no Xvfb"; exit 0; }

run=$(mktemp -d)
xvfb_pid=""; game_pid=""; floor_pid=""; changing_pid=""
cleanup() {
    for p in $game_pid $floor_pid $changing_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$run"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" >"$run/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$run/display" ] && break; sleep 0.1; done
display=$(head -1 "$run/display")
[ -n "$display" ] || { row "$label" "not measured: Xvfb did not start"; exit 0; }

# The game reads map/0.map under the folder it starts in.
mkdir -p "$run/game/map"
ln -s "$(realpath "$map")" "$run/game/map/0.map"
game_abs=$(realpath "$game")
(cd "$run/game" && DISPLAY=:$display exec "$game_abs") >"$run/game.log" 2>&1 &
game_pid=$!
DISPLAY=:$display "$floor" $((seconds + 10)) >"$run/floor.log" 2>&1 &
floor_pid=$!
DISPLAY=:$display "$floor" $((seconds + 10)) --changing >"$run/changing.log" 2>&1 &
changing_pid=$!

# User plus system time of a process, in clock ticks.
ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

sleep 5 # the game's start-up: map load and its 3-second wait
for p in $game_pid $floor_pid $changing_pid; do
    [ -e /proc/$p/stat ] || { row "$label" "not measured: a window did not start, see $run"; exit 0; }
done
g0=$(ticks $game_pid); f0=$(ticks $floor_pid); c0=$(ticks $changing_pid)
sleep "$seconds"
g1=$(ticks $game_pid); f1=$(ticks $floor_pid); c1=$(ticks $changing_pid)

hz=$(getconf CLK_TCK)
awk -v g=$((g1 - g0)) -v f=$((f1 - f0)) -v c=$((c1 - c0)) -v hz="$hz" -v s="$seconds" -v label="$label" -v cores="$cores" 'BEGIN {
    gp = 100 * g / hz / s; fp = 100 * f / hz / s; cp = 100 * c / hz / s;
    ratio = fp > 0 ? gp / fp : 0;
    printf "%-46s %11.1f%% %11.1f%% %13.2fx %12s %4s %5d %d  %s\n", label, gp, fp, ratio, "<= 1.30x",
           (fp > 0 && ratio <= 1.3) ? "yes" : "NO", cores, 1, "of one core; yardstick: vantor-blit-floor"
    printf "%-46s %11.1f%% %11.1f%% %13.2fx %12s %4s %5d %d  %s\n", "  the same against a changing frame", gp, cp,
           (cp > 0 ? gp / cp : 0), "-", "-", cores, 1, "yardstick: vantor-blit-floor --changing"
}'
