#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the logic tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/),
#   2. libFuzzer over configuration loading for a bounded time (build-fuzz/),
#   3. the full build with every test (build/), last, so its summary closes the output.
set -euo pipefail

# ctest labels of the test programs that also run sanitized: every logic and widget test, not the
# whole-process ones (e2e, packaging).
SANITIZED_LABELS="core xdg x11 overlay settings app"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}"

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
cd "$repo"

bash scripts/install-deps.sh

echo "== Sanitized build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake --preset asan >/dev/null
cmake --build build-asan -j"$jobs"
label_regex="^($(echo "$SANITIZED_LABELS" | tr -s ' ' '|'))\$"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    ctest --test-dir build-asan --output-on-failure -L "$label_regex"

echo "== Fuzzing configuration loading for ${FUZZ_SECONDS} s"
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$jobs" --target load_fuzzer
seeds="$repo/tests/data/jsontestsuite/test_parsing"
if [ ! -d "$seeds" ]; then
    echo "The JSON corpus is missing: $seeds" >&2
    exit 1
fi
# libFuzzer adds to its first corpus folder: it works on a copy, so the repository's stays as it is.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus"
cp "$seeds"/* tests/fuzz/corpus/* "$scratch/corpus/"
if ! build-fuzz/tests/fuzz/load_fuzzer -max_total_time="$FUZZ_SECONDS" -timeout=10 \
    -artifact_prefix="$scratch/" "$scratch/corpus" >"$scratch/fuzz.log" 2>&1; then
    tail -n 60 "$scratch/fuzz.log"
    for artifact in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*; do
        [ -e "$artifact" ] || continue
        echo "Failing input $(basename "$artifact") (base64):"
        base64 "$artifact" | head -c 4000
        echo
    done
    echo "The fuzzer found a failure." >&2
    exit 1
fi
grep -E '^Done [0-9]+ runs' "$scratch/fuzz.log" || tail -n 1 "$scratch/fuzz.log"

echo "== Full build and every test"
cmake --preset full >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure
