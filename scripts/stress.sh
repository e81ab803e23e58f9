#!/usr/bin/env bash
# make stress: the tests that read a screen or a window, run again and again
# while stress-ng keeps every core busy, to show that none of them depends on
# how fast the machine is. One run is the plain tree's e2e tests (ctest label
# e2e), the Wine suite and the browser tests; the runs stop at the first
# failure, whose output is shown. A line per run, and a last line with the
# count, e.g. "stress: 10 of 10 runs passed under stress-ng --cpu 15 in 52 min".
#   stress.sh BUILD WIN_BUILD WEB_BUILD RUNS JOBS MINUTES
# MINUTES bounds one run: the load ends after RUNS x MINUTES minutes at the
# latest, and with this script in any case.
set -u
build=$1 win=$2 web=$3 runs=$4 jobs=$5 minutes=$6
python=${WEB_PYTHON:-/usr/bin/python3}
cores=$(nproc)
start=$SECONDS
out=$(mktemp)

duration() {
    local s=$1
    if ((s < 60)); then echo "$s s"; else echo "$((s / 60)) min $((s % 60)) s"; fi
}

stress-ng --cpu "$cores" --timeout "$((runs * minutes * 60))s" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null; rm -f "$out"' EXIT
trap 'exit 130' INT TERM HUP

# stop RUN WHAT: the failure's output and the verdict; exits 1.
stop() {
    cat "$out"
    echo "stress: FAILED in run $1 of $runs ($2); $(($1 - 1)) runs passed before it — $(duration $((SECONDS - start)))"
    exit 1
}

# The count a suite's last line gives ("wine suite: 15 tests passed in 58 s").
counted() { tail -n 1 "$out" | sed -n 's/^[^:]*: \(.*\) passed in .*/\1/p'; }

for ((run = 1; run <= runs; run++)); do
    if ! kill -0 "$load" 2>/dev/null; then
        echo "stress: the load ended (its bound, $((runs * minutes)) min) before run $run; $((run - 1)) runs passed"
        exit 1
    fi
    begun=$SECONDS
    SUITE_ARGS="-L e2e" SUITE_LOG=stress.log scripts/suite.sh "e2e tests" "$build" "$jobs" >"$out" 2>&1 ||
        stop "$run" "e2e tests"
    e2e=$(counted)
    SUITE_LOG=stress.log scripts/suite.sh "wine suite" "$win" "$jobs" >"$out" 2>&1 || stop "$run" "wine suite"
    wine=$(counted)
    # SIGINT at the bound, so that the test closes its browser on the way out.
    PYTHONPATH="$PWD/tests" timeout -s INT -k 30 "$((minutes * 60))" "$python" tests/web/browser_test.py --site "$web/site" --test-site "$web/test-site" \
        --build "$build" >"$out" 2>&1 || stop "$run" "browser tests"
    browser=$(tail -n 1 "$out" | sed -n 's/^browser tests: \(.*\) passed in .*/\1/p')
    echo "stress: run $run of $runs passed in $(duration $((SECONDS - begun))) (e2e $e2e, wine $wine, browser $browser)"
done
echo "stress: $runs of $runs runs passed under stress-ng --cpu $cores in $(duration $((SECONDS - start)))"
