#!/bin/sh
# make level-runs: finds every level's proven run again with the run finder
# (tools/level_runs), one process a level, JOBS at a time, into a scratch
# folder; only when every level has its run does it replace levels/runs/.
# Usage: scripts/level_runs.sh FINDER RUNS_DIR JOBS
set -u
finder=$1
runs=$2
jobs=$3
count=$("$finder" --count) || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/level-runs.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
began=$(date +%s)
echo "level-runs: finding the runs of $count levels, $jobs at a time"
# Each level's line (its par and search time, or why it has none) as it ends.
seq 1 "$count" | xargs -P "$jobs" -I N sh -c \
    'nn=$(printf %02d N); "$1" N -o "$2/$nn.keys" >"$2/$nn.log" 2>&1 || echo failed >>"$2/$nn.log"; cat "$2/$nn.log"' \
    sh "$finder" "$scratch"
failed=0
n=1
while [ "$n" -le "$count" ]; do
    nn=$(printf %02d "$n")
    [ -f "$scratch/$nn.keys" ] || failed=$((failed + 1))
    n=$((n + 1))
done
took=$(( $(date +%s) - began ))
if [ "$failed" -ne 0 ]; then
    echo "level-runs: $failed of $count levels have no run after ${took} s; $runs is left as it was"
    exit 1
fi
mkdir -p "$runs"
rm -f "$runs"/[0-9][0-9].keys
cp "$scratch"/[0-9][0-9].keys "$runs"/
echo "level-runs: $count runs written to $runs in ${took} s"
