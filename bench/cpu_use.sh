#!/usr/bin/env bash
# CPU use of the running game against its floors, all at 60 Hz side by side
# under one Xvfb, each process's own CPU time (all its threads) over 15 s: the
# game as it chooses its presentation; the surface floor (vantor-blit-floor
# --surface: a window that writes a changing frame of the game's format and
# puts it through its SDL surface each tick); today's presentation of a
# changing frame (vantor-blit-floor --changing: the OpenGL calls the game has
# always made); and, for reading, a window that copies a changing picture
# already in the surface's pixel format (--surface-native) and the game forced
# onto the OpenGL path (--present gl). The least the game's window can cost is
# that copy plus 60 of its frame steps a second: the typical frame step is
# timed here too (vantor-step-timing, the fastest of 20 rounds of 200 steps). Then the game with its sound played
# through a private PulseAudio's null sink against the game with no sound
# device (no server to reach), when pulseaudio is installed.
#   bench/cpu_use.sh BUILD_DIR [SECONDS]
set -eu
build=${1:-build-bench}
seconds=${2:-15}
game=$build/desktop/vantor
floor=$build/bench/vantor-blit-floor
map=$build/work/generated.map
cores=$(nproc)
row() { printf '%-46s %12s %12s %14s %12s %4s %5s %s\n' "$1" - - - - - "$cores" "1  ($2)"; }
label="CPU use under Xvfb at 60 Hz, ${seconds} s"
timing=$build/bench/vantor-step-timing
for need in "$game" "$floor" "$map" "$timing"; do
    if [ ! -e "$need" ]; then
        row "$label" "not measured: no $need"
        exit 0
    fi
done
command -v Xvfb >/dev/null || { row "$label" "not measured: no Xvfb"; exit 0; }
step_ms=$("$timing" "$map" 20) || { row "$label" "not measured: vantor-step-timing failed"; exit 0; }

run=$(mktemp -d)
xvfb_pid=""; pids=""
cleanup() {
    for p in $pids $xvfb_pid; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$run"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number; it does not reset
# when its last client leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$run/display" >"$run/xvfb.log" 2>&1 &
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
(cd "$run/game" && DISPLAY=:$display exec "$game_abs" --present gl) >"$run/game_gl.log" 2>&1 &
game_gl_pid=$!
DISPLAY=:$display "$floor" $((seconds + 10)) --surface >"$run/surface.log" 2>&1 &
surface_pid=$!
DISPLAY=:$display "$floor" $((seconds + 10)) --surface-native >"$run/native.log" 2>&1 &
native_pid=$!
DISPLAY=:$display "$floor" $((seconds + 10)) --changing >"$run/changing.log" 2>&1 &
changing_pid=$!
pids="$game_pid $game_gl_pid $surface_pid $native_pid $changing_pid"

# The sound's pair: a PulseAudio of this run's own (runtime folder and socket
# in $run), the game playing into its null sink, and the game without a device.
sound_pid=""; silent_pid=""
if command -v pulseaudio >/dev/null; then
    mkdir -m 700 "$run/pulse"
    HOME=$run/pulse XDG_RUNTIME_DIR=$run/pulse PULSE_RUNTIME_PATH=$run/pulse XDG_CONFIG_HOME=$run/pulse \
        pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
        --load="module-null-sink sink_name=cap rate=48000 channels=2" \
        --load="module-native-protocol-unix socket=$run/pulse/pulse.sock auth-anonymous=1" >"$run/pulse.log" 2>&1 &
    pulse_pid=$!
    pids="$pids $pulse_pid"
    for _ in $(seq 100); do [ -S "$run/pulse/pulse.sock" ] && break; sleep 0.1; done
    (cd "$run/game" && DISPLAY=:$display SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$run/pulse/pulse.sock \
        exec "$game_abs") >"$run/game_sound.log" 2>&1 &
    sound_pid=$!
    (cd "$run/game" && DISPLAY=:$display SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$run/no-such.sock \
        exec "$game_abs") >"$run/game_silent.log" 2>&1 &
    silent_pid=$!
    pids="$pids $sound_pid $silent_pid"
fi

# Nanoseconds on the CPU of all of a process's threads so far (the software
# renderer runs threads of its own); far finer than the clock ticks of stat.
cpu_ns() { cat /proc/$1/task/*/schedstat | awk '{s += $1} END {printf "%.0f", s}'; }

sleep 5 # the game's start-up: map load and its 3-second wait
for p in $pids; do
    [ -e /proc/$p/stat ] || { row "$label" "not measured: a window did not start, see $run"; exit 0; }
done
declare -A before after
for p in $pids; do before[$p]=$(cpu_ns $p); done
sleep "$seconds"
for p in $pids; do after[$p]=$(cpu_ns $p); done
used() { echo $((after[$1] - before[$1])); }

awk -v g="$(used $game_pid)" -v l="$(used $game_gl_pid)" -v s="$(used $surface_pid)" -v n="$(used $native_pid)" \
    -v c="$(used $changing_pid)" -v secs="$seconds" -v label="$label" -v cores="$cores" -v step="$step_ms" 'BEGIN {
    gp = g / secs / 1e7; lp = l / secs / 1e7; sp = s / secs / 1e7; np = n / secs / 1e7; cp = c / secs / 1e7;
    fp = np + 60 * step / 10; # the copy and 60 frame steps a second, in % of a core
    rs = sp > 0 ? gp / sp : 0; rc = cp > 0 ? gp / cp : 0; rf = fp > 0 ? gp / fp : 0; rl = cp > 0 ? lp / cp : 0;
    printf "%-46s %11.2f%% %11.2f%% %13.2fx %12s %4s %5d %d  %s\n", label, gp, sp, rs, "<= 2.00x",
           (sp > 0 && rs <= 2) ? "yes" : "NO", cores, 1, "of one core; yardstick: vantor-blit-floor --surface"
    printf "%-46s %11.2f%% %11.1f%% %13.2fx %12s %4s %5d %d  %s\n", "  the same against today'"'"'s presentation", gp, cp,
           rc, "<= 0.25x", (cp > 0 && rc <= 0.25) ? "yes" : "NO", cores, 1, "yardstick: vantor-blit-floor --changing"
    printf "%-46s %11.2f%% %11.2f%% %13.2fx %12s %4s %5d %d  %s\n", "  the same against the copy plus the frame step", gp,
           fp, rf, "<= 1.20x", (fp > 0 && rf <= 1.2) ? "yes" : "NO", cores, 1,
           sprintf("yardstick: vantor-blit-floor --surface-native %.2f%% + 60 x %.1f us", np, step * 1000)
    printf "%-46s %11.1f%% %11.1f%% %13.2fx %12s %4s %5d %d  %s\n", "  the game with --present gl against it", lp, cp,
           rl, "-", "-", cores, 1, "yardstick: vantor-blit-floor --changing"
}'
sound_label="  the game with sound against it without"
if [ -z "$sound_pid" ]; then
    row "$sound_label" "not measured: no pulseaudio"
elif grep -q "without sound" "$run/game_sound.log" || ! grep -q "without sound" "$run/game_silent.log"; then
    row "$sound_label" "not measured: the private PulseAudio was not reached, or the other game found a device"
else
    awk -v w="$(used $sound_pid)" -v o="$(used $silent_pid)" -v secs="$seconds" -v label="$sound_label" \
        -v cores="$cores" 'BEGIN {
        wp = w / secs / 1e7; op = o / secs / 1e7; r = op > 0 ? wp / op : 0;
        printf "%-46s %11.2f%% %11.2f%% %13.2fx %12s %4s %5d %d  %s\n", label, wp, op, r, "<= 1.20x",
               (op > 0 && r <= 1.2) ? "yes" : "NO", cores, 1, "yardstick: the game with no sound device"
    }'
fi
