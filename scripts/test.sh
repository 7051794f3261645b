#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the main build's tests,
# the pure libraries' tests under ASan/UBSan, and a short libFuzzer run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Seconds each fuzz target runs; the whole fuzz step stays within 30 s.
FUZZ_SECONDS="${TINKVELL_FUZZ_SECONDS:-12}"

tinkvell_ensure_packages

echo "== Build and test (build/)"
tinkvell_build default build
ctest --preset default -j "$(nproc)"

echo "== Pure libraries under ASan/UBSan (build-sanitize/)"
tinkvell_build sanitize build-sanitize
ctest --preset sanitize -j "$(nproc)"

echo "== Fuzzing (build-fuzz/, ${FUZZ_SECONDS} s per target)"
tinkvell_build fuzz build-fuzz
for target in "$TINKVELL_ROOT"/build-fuzz/bin/fuzz_*; do
    [[ -x "$target" ]] || continue
    corpus="$TINKVELL_ROOT/build-fuzz/corpus/$(basename "$target")"
    mkdir -p "$corpus"
    echo "-- $(basename "$target")"
    "$target" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$TINKVELL_ROOT/build-fuzz/" "$corpus" 2>&1 | tail -n 12
done

echo "All tests passed."
