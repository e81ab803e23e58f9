#!/usr/bin/env bash
# Runs a tree's CTest suite with its output in DIR/ctest.log: a line of
# progress every 30 seconds, the output of the failed tests, and a last line
# with the count and the tests that did not run, e.g. "plain suite: 175 tests
# (1 skipped: MapTest.UnreadableFileIsReported) passed in 41 s".
#   suite.sh NAME DIR JOBS [VAR=VALUE...]
# SUITE_ARGS: ctest options choosing the tests (e.g. "-L e2e"); SUITE_LOG: the
# log's name in DIR instead of ctest.log.
set -u
name=$1 dir=$2 jobs=$3
shift 3
log=$dir/${SUITE_LOG:-ctest.log}
read -r -a choice <<<"${SUITE_ARGS:-}"

total=$(cd "$dir" && ctest -N "${choice[@]}" | sed -n 's/^Total Tests: //p')
start=$SECONDS
(cd "$dir" && exec env "$@" ctest -j "$jobs" --output-on-failure "${choice[@]}") >"$log" 2>&1 &
pid=$!
next=30
while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if ((SECONDS - start >= next)); then
        echo "$name: $(grep -cE '^ *[0-9]+/[0-9]+ Test +#' "$log") of $total tests done after $((SECONDS - start)) s"
        next=$((next + 30))
    fi
done
wait "$pid"
status=$?

# The damaged map files are the tests labelled "damaged"; the tests that did
# not run (skipped by themselves, or disabled) are listed by CTest as
# "  42 - NAME (Skipped)", the first three of them named here.
damaged=$(sed -n 's/^damaged *= .*(\([0-9]*\) tests\{0,1\})$/\1/p' "$log")
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Skipped\|Disabled\))$/\1/p' "$log")
if [ -n "$skipped" ]; then
    names=$(echo "$skipped" | head -n 3 | sed ':a; N; s/\n/, /; ta')
    (($(echo "$skipped" | wc -l) > 3)) && names="$names, ..."
    skipped="$(echo "$skipped" | wc -l) skipped: $names"
fi
notes=${damaged:+damaged maps $damaged}
notes=${notes:+$notes${skipped:+; }}$skipped
what="$total tests${notes:+ ($notes)}"
if [ "$status" -eq 0 ]; then
    echo "$name: $what passed in $((SECONDS - start)) s"
    exit 0
fi
# The failed tests with their output and the list of them; no passed test.
grep -vE '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed )|^(Test project|Total Test time|Label Time Summary:|Errors while running CTest)|^[0-9]+% tests passed|sec\*proc' "$log" | cat -s
failed=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of .*/\1/p' "$log")
echo "$name: FAILED: ${failed:-some} of $total tests failed${skipped:+ ($skipped)} (the whole output: $log)"
exit 1
