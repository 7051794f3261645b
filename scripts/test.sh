#!/usr/bin/env bash
# Installs what is missing, checks the format and the include layering,
# builds, checks the layer table against the link graph, runs clang-tidy, and
# runs every test: the main build's tests, the pure libraries' tests under
# ASan/UBSan, the threaded sound and decoding tests under TSan, and a short
# libFuzzer run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Seconds each fuzz target runs; with six targets run one per core at a time,
# the fuzz step takes about half a minute on two cores.
FUZZ_SECONDS="${TINKVELL_FUZZ_SECONDS:-10}"

tinkvell_ensure_packages

echo "== Format (.clang-format)"
cd "$TINKVELL_ROOT"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
    echo "Some files are not formatted; run clang-format -i on them." >&2
    exit 1
fi

echo "== Layers (scripts/check_layers.sh)"
"$TINKVELL_ROOT/scripts/check_layers.sh" "$TINKVELL_ROOT"

echo "== Build (build/)"
tinkvell_build default build

echo "== Layer table against the link graph (scripts/check_layer_links.py)"
python3 "$TINKVELL_ROOT/scripts/check_layer_links.py" "$TINKVELL_ROOT/build"

echo "== clang-tidy (.clang-tidy, on the program's code and the tests), beside the rest"
# clang-tidy runs at a low priority beside the tests and the other builds and
# is waited for at the end: the tests spend most of their time waiting for
# sound and windows (and hold on a busy machine), so it fills the cores they
# leave idle. Its report is printed at the end.
tidy_log="$TINKVELL_ROOT/build/clang-tidy.log"
nice -n 10 python3 "$TINKVELL_ROOT/scripts/check_tidy.py" "$TINKVELL_ROOT/build" >"$tidy_log" 2>&1 &
tidy_pid=$!

echo "== Tests (build/)"
# The sound tests' private PulseAudio server is started and stopped by ctest
# itself (a fixture, tests/sound_server/pulse_server.sh); this trap only makes
# sure it goes, and clang-tidy with it, when the run is interrupted.
trap 'kill "$tidy_pid" 2>/dev/null || true; "$TINKVELL_ROOT/tests/sound_server/pulse_server.sh" stop "$TINKVELL_ROOT/build/tests/ui/sound_server" >/dev/null 2>&1 || true' EXIT
ctest --preset default -j "$(nproc)" -LE decoder_baseline

echo "== Decoder error rates (bench/decoder_baseline_short.tsv)"
# Fails where a case reads worse than the committed table by more than its
# seeds' spread; the full table is checked with scripts/decoder_baseline.py.
ctest --preset default -L decoder_baseline

echo "== Pure libraries under ASan/UBSan (build-sanitize/)"
tinkvell_build sanitize build-sanitize
ctest --preset sanitize -j "$(nproc)"

echo "== Threads under ThreadSanitizer (build-tsan/)"
# Only the tests whose code runs on several threads (the sound engine, the
# sidetone and microphone, the decoding thread), through their own private
# sound server, which ctest starts and stops as in build/.
trap 'kill "$tidy_pid" 2>/dev/null || true; for tree in build build-tsan; do "$TINKVELL_ROOT/tests/sound_server/pulse_server.sh" stop "$TINKVELL_ROOT/$tree/tests/ui/sound_server" >/dev/null 2>&1 || true; done' EXIT
tinkvell_build tsan build-tsan
ctest --preset tsan

echo "== Fuzzing (build-fuzz/, ${FUZZ_SECONDS} s per target)"
tinkvell_build fuzz build-fuzz
# One target per core at a time, each for its full time; a failure is
# reported once its batch is done.
fuzz() {
    local target="$1" name corpus log
    name="$(basename "$target")"
    corpus="$TINKVELL_ROOT/build-fuzz/corpus/$name"
    log="$TINKVELL_ROOT/build-fuzz/$name.log"
    mkdir -p "$corpus"
    "$target" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$TINKVELL_ROOT/build-fuzz/" "$corpus" >"$log" 2>&1
}
fuzz_failed=0
batch=()
run_batch() {
    local i pids=()
    for i in "${!batch[@]}"; do
        fuzz "${batch[$i]}" &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        local name log
        name="$(basename "${batch[$i]}")"
        log="$TINKVELL_ROOT/build-fuzz/$name.log"
        echo "-- $name"
        if ! wait "${pids[$i]}"; then
            tail -n 60 "$log"
            echo "$name found a failure; its input is in build-fuzz/ (see README)." >&2
            fuzz_failed=1
        fi
        grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
    done
    batch=()
}
for target in "$TINKVELL_ROOT"/build-fuzz/bin/fuzz_*; do
    [[ -x "$target" ]] || continue
    batch+=("$target")
    ((${#batch[@]} < $(nproc))) || run_batch
done
((${#batch[@]} == 0)) || run_batch
((fuzz_failed == 0)) || exit 1

echo "== clang-tidy's report"
tidy_failed=0
wait "$tidy_pid" || tidy_failed=1
cat "$tidy_log"
((tidy_failed == 0)) || exit 1

echo "All tests passed."
