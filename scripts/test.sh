#!/usr/bin/env bash
# make test: the packages the tests need (scripts/deps.sh test, installing
# what is missing), the plain tree and its suite, the Windows build and its Wine
# suite, the sanitized tree and its suite (with the damaged maps), a
# 100,000-step soak, the browser tests, the Debian package and its checks
# (installed for real and removed again) and a minute of each fuzz target. A
# failed suite does not stop the steps after it; a failed build stops those
# that need its tree (the plain tree's map tool makes the soak's and the
# fuzzer's maps). The last line is the verdict: what passed, what failed and
# how long it took from the start, the installation included.
set -u
MAKE=${MAKE:-make}
start=$SECONDS
passed=() failed=()
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# step NAME TARGET [MAKE ARGS...]: runs the make target, its output shown and
# kept; true when it passed.
step() {
    local name=$1
    shift
    "$MAKE" "$@" 2>&1 | tee "$out"
    if [ "${PIPESTATUS[0]}" -eq 0 ]; then return 0; fi
    # A suite's last line tells how many of its tests failed.
    local detail
    detail=$(tail -n 1 "$out" | sed -n 's/^[^:]*: FAILED: \(.*\) failed (.*/\1 failed/p')
    failed+=("$name${detail:+ ($detail)}")
    return 1
}
# The count a suite's last line gives ("... 132 tests (damaged maps 38) passed in ...").
counted() { tail -n 1 "$out" | sed -n 's/^[^:]*: \(.*\) passed in .*/\1/p'; }
duration() {
    local s=$1
    if ((s < 60)); then echo "$s s"; else echo "$((s / 60)) min $((s % 60)) s"; fi
}

join() {
    local first=$1
    shift
    printf '%s' "$first" "${@/#/, }"
}

# The packages first: their installation counts in the verdict's time, and
# its share is named.
"$(dirname "$0")/deps.sh" test 2>&1 | tee "$out"
deps_status=${PIPESTATUS[0]}
installed=""
grep -q '^deps: installing' "$out" && installed=", $(duration $((SECONDS - start))) of it installing packages"
if [ "$deps_status" -ne 0 ]; then
    echo "make test: FAILED: the packages the tests need are missing (see above) — $(duration $((SECONDS - start)))"
    exit 1
fi

if step "plain build" build; then
    step "plain suite" check BUILT=1 && passed+=("plain suite $(counted)")
    if step "windows build" windows; then
        step "wine suite" wine-check BUILT=1 && passed+=("wine suite $(counted)")
    fi
    if step "sanitized build" sanitized-build; then
        step "sanitized suite" sanitized BUILT=1 && passed+=("sanitized suite $(counted)")
        step "soak" soak BUILT=1 SOAK_STEPS=100000 && passed+=("soak 100,000 steps")
    fi
    step "browser tests" browser-check BUILT=1 && passed+=("browser tests $(counted)")
    if step "package" package; then
        step "package checks" package-check BUILT=1 && passed+=("package $(counted)")
    fi
    if step "fuzz build" fuzz-build; then
        step "fuzzing" fuzz BUILT=1 FUZZ_SECONDS=60 FUZZ_MAPS=1 && passed+=("fuzzing 60 s a target")
    fi
fi

took="$(duration $((SECONDS - start)))$installed"
if [ ${#failed[@]} -eq 0 ]; then
    echo "make test: passed — $(join "${passed[@]}") — $took"
    exit 0
fi
echo "make test: FAILED: $(join "${failed[@]}")${passed:+; passed: $(join "${passed[@]}")} — $took"
exit 1
