#!/usr/bin/env bash
# Runs every fuzz target for a given time, JOBS processes at once (a target
# takes JOBS / targets processes when there are more than targets, else the
# targets run a few at a time), each over its committed seeds, its saved
# findings and the corpus it has grown so far; the frame step's seeds are
# made from real maps: the stored tables of generated maps, each followed by
# a key script. Prints a line per target: its inputs run and their rate, or
# its finding. A finding fails the run.
#   run.sh FUZZ_DIR MAPTOOL WORKDIR SECONDS [MAPS] [JOBS] [TARGETS...]
set -eu
bin=$1 maptool=$2 work=$3 seconds=$4 maps=${5:-4} jobs=${6:-1}
shift $(($# < 6 ? $# : 6))
targets=("$@")
((${#targets[@]})) || targets=(frame_step key_script keys_file best_times map options)
here=$(cd "$(dirname "$0")" && pwd)
tables_bytes=80812   # ships, ship count, vantors, vantor count, bullets, bullet count
steps=200            # key bytes: one a frame step (frame_step_fuzz.cpp's fuzz_steps)

# The longest input of each target: the frame step's tables and keys, a few
# times a key-script line or the longest path for the text readers, the
# first 64 KiB of a map.
max_len() {
    case $1 in
    frame_step) echo $((tables_bytes + steps)) ;;
    map) echo 65536 ;;
    *) echo 20480 ;;
    esac
}

# n times the key byte b (bits: 1 Z, 2 comma, 4 period, 8 X, 16 F2, 32 Esc).
keys() { local i; for ((i = 0; i < $2; i++)); do printf "\\x$1"; done; }

# The frame step's seeds: each map's tables, then keys that thrust, turn and fire.
frame_step_seeds() {
    local seed out made
    mkdir -p "$work/frame_step/seeds"
    for ((seed = 1; seed <= maps; seed++)); do
        out="$work/frame_step/seeds/map-$seed"
        [ -s "$out" ] && continue
        if ! made=$("$maptool" generate --seed "$seed" -o "$work/seed.map" 2>&1); then
            echo "$made" >&2
            return 1
        fi
        {
            tail -c "$tables_bytes" "$work/seed.map"
            keys 08 30; keys 09 30; keys 0a 25; keys 01 50; keys 0c 25
            if ((seed == 1)); then keys 10 1; keys 08 39; else keys 08 40; fi
        } >"$out.part"
        mv "$out.part" "$out"
    done
    rm -f "$work/seed.map"
}

# fuzz_one NAME PROCESSES: one target for the given time; its summary line in
# $work/NAME/summary, its exit status libFuzzer's.
fuzz_one() {
    local name=$1 processes=$2 dir=$work/$1 corpora=() parallel=() status=0
    mkdir -p "$dir/corpus" "$dir/tmp"
    corpora=("$dir/corpus")
    for d in "$dir/seeds" "$here/seeds/$name" "$here/regressions/$name"; do
        [ -d "$d" ] && corpora+=("$d")
    done
    ((processes > 1)) && parallel=(-fork="$processes")
    # The input files of the readers go to memory where it can be had.
    local tmp=$dir/tmp
    [ -w /dev/shm ] && tmp=$(mktemp -d /dev/shm/vantor-fuzz-XXXXXX)
    TMPDIR=$tmp "$bin/vantor-fuzz-$name" "${parallel[@]}" -max_total_time="$seconds" -max_len="$(max_len "$name")" \
        -timeout=60 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$dir/" "${corpora[@]}" \
        >"$dir/log" 2>&1 || status=$?
    [ "$tmp" = "$dir/tmp" ] || rm -rf "$tmp"
    if [ "$status" -ne 0 ]; then
        {
            tail -n 40 "$dir/log"
            echo "fuzz: $name: FINDING (exit $status): the input is in $dir/ (log: $dir/log);" \
                "fuzz_inputs_$name in the plain tree replays it with its message;" \
                "add it to $here/regressions/$name/ with its fix"
        } >"$dir/summary"
        return 1
    fi
    # The inputs run and the coverage, from the last status line ("#N: cov: C ..."
    # of several processes, "#N DONE cov: C ..." of one).
    local last runs cov
    last=$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1)
    runs=$(echo "$last" | sed -n 's/^#\([0-9]*\).*/\1/p')
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    printf 'fuzz: %-10s no finding in %s s: %s inputs, %s a second per process, coverage %s\n' "$name" "$seconds" \
        "$(group "${runs:-0}")" "$(group $((${runs:-0} / seconds / processes)))" "${cov:-?}" >"$dir/summary"
}

# 1234567 as 1,234,567.
group() { echo "$1" | sed ':a; s/\B[0-9]\{3\}\>/,&/; ta'; }

for name in "${targets[@]}"; do
    [ -x "$bin/vantor-fuzz-$name" ] || { echo "fuzz: no target $bin/vantor-fuzz-$name (make fuzz-build)" >&2; exit 1; }
    rm -f "$work/$name/summary"
done
[[ " ${targets[*]} " == *" frame_step "* ]] && frame_step_seeds
processes=$((jobs / ${#targets[@]}))
((processes >= 1)) || processes=1
at_once=$((jobs / processes))
echo "fuzz: ${targets[*]}: $seconds s each, $at_once at a time in $jobs process(es) (logs: $work/NAME/log)"

status=0
running=()
for name in "${targets[@]}"; do
    fuzz_one "$name" "$processes" &
    running+=($!)
    if ((${#running[@]} >= at_once)); then
        wait "${running[0]}" || status=1
        running=("${running[@]:1}")
    fi
done
for pid in "${running[@]}"; do
    wait "$pid" || status=1
done
for name in "${targets[@]}"; do
    cat "$work/$name/summary"
done
exit "$status"
