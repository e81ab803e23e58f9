#!/usr/bin/env bash
# Runs the fuzz target for a given time over a seed corpus made from real
# maps: the stored tables of generated maps, each followed by a key script.
# The saved findings in regressions/ run first. A finding fails the run.
#   run.sh FUZZER MAPTOOL WORKDIR SECONDS [MAPS] [JOBS]
set -eu
fuzzer=$1 maptool=$2 work=$3 seconds=$4 maps=${5:-4} jobs=${6:-1}
here=$(cd "$(dirname "$0")" && pwd)
tables_bytes=80812   # ships, ship count, vantors, vantor count, bullets, bullet count
steps=250            # key bytes: one a frame step

mkdir -p "$work/seeds" "$work/corpus"

# n times the key byte b (bits: 1 Z, 2 comma, 4 period, 8 X, 16 F2, 32 Esc).
keys() { local i; for ((i = 0; i < $2; i++)); do printf "\\x$1"; done; }

for ((seed = 1; seed <= maps; seed++)); do
    out="$work/seeds/map-$seed"
    [ -s "$out" ] && continue
    if ! made=$("$maptool" generate --seed "$seed" -o "$work/seed.map" 2>&1); then
        echo "$made" >&2
        exit 1
    fi
    {
        tail -c "$tables_bytes" "$work/seed.map"
        keys 08 40; keys 09 40; keys 0a 30; keys 01 60; keys 0c 30
        if ((seed == 1)); then keys 10 1; keys 08 49; else keys 08 50; fi
    } >"$out.part"
    mv "$out.part" "$out"
done
rm -f "$work/seed.map"

corpora=("$work/corpus" "$work/seeds")
[ -d "$here/regressions" ] && corpora+=("$here/regressions")
parallel=()
((jobs > 1)) && parallel=(-fork="$jobs")
echo "fuzz: $seconds s in $jobs process(es), corpus from ${corpora[*]} (log: $work/log)"
status=0
"$fuzzer" "${parallel[@]}" -max_total_time="$seconds" -max_len=$((tables_bytes + steps)) -timeout=60 \
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/" "${corpora[@]}" >"$work/log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log"
    echo "fuzz: FINDING (exit $status): the input is in $work/; add it to $here/regressions/ with its fix" >&2
    exit 1
fi
# The inputs run and the coverage, from the last status line ("#N: cov: C ..."
# of several processes, "#N DONE cov: C ..." of one).
last=$(grep -E '^#[0-9]+' "$work/log" | tail -n 1)
runs=$(echo "$last" | sed -n 's/^#\([0-9]*\).*/\1/p' | sed ':a; s/\B[0-9]\{3\}\>/,&/; ta')
cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
echo "fuzz: no finding in $seconds s: ${runs:-?} inputs run, coverage ${cov:-?} points"
