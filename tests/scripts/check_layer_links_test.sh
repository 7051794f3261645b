#!/usr/bin/env bash
# scripts/check_layer_links.py on a scratch CMake project (interface
# libraries only, so it configures in a moment): the check must name exactly
# the pairs of layers where the table and the link graph disagree, both ways,
# and pass once they agree.
# Usage: check_layer_links_test.sh <project root>
set -uo pipefail

ROOT="$(cd "$1" && pwd)"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
PROJECT="$SCRATCH/project"
failures=0

# folder   what its CMakeLists.txt links
LINKS='
low        -
mid        scratch_low
top        scratch_mid
side       scratch_top
wide       scratch_low
tests      scratch_top scratch_side scratch_wide
'
mkdir -p "$PROJECT/scripts"
{
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(Scratch LANGUAGES NONE)'
    echo 'add_library(scratch_settings INTERFACE)'
} >"$PROJECT/CMakeLists.txt"
while read -r folder linked; do
    [[ -n "$folder" ]] || continue
    mkdir -p "$PROJECT/$folder"
    echo "add_subdirectory($folder)" >>"$PROJECT/CMakeLists.txt"
    {
        echo "add_library(scratch_$folder INTERFACE)"
        echo "target_link_libraries(scratch_$folder INTERFACE scratch_settings)"
        [[ "$linked" == - ]] || echo "target_link_libraries(scratch_$folder INTERFACE $linked)"
    } >"$PROJECT/$folder/CMakeLists.txt"
done <<<"$LINKS"

# The table as check_layers.sh holds it. top reaches low through mid; side
# links upwards (to top, and through it to mid); wide is allowed mid, which
# it does not link; a single file's row and an entry naming it are left out.
write_table() { # the row of side, the row of wide
    cat >"$PROJECT/scripts/check_layers.sh" <<TABLE
LAYERS='
low                 -
mid                 low mid/config.h
mid/config.h        -
top                 low mid
side                $1
wide                $2
tests               all
'
PURE='low'
TABLE
}
write_table "low" "pure mid"
git -C "$PROJECT" init -q
git -C "$PROJECT" add -A

if ! cmake -S "$PROJECT" -B "$PROJECT/build" >"$SCRATCH/configure.txt" 2>&1; then
    cat "$SCRATCH/configure.txt" >&2
    echo "FAIL: the scratch project does not configure" >&2
    exit 1
fi

python3 "$ROOT/scripts/check_layer_links.py" "$PROJECT/build" --root "$PROJECT" >"$SCRATCH/out.txt" 2>&1
status=$?
if ((status == 0)); then
    echo "FAIL: the check passes where the table and the links disagree" >&2
    failures=$((failures + 1))
fi
named="$(grep -oE '^[a-z/]+ -> [a-z/]+:' "$SCRATCH/out.txt" | sort | tr '\n' ' ')"
expected='side -> mid: side -> top: wide -> mid: '
if [[ "$named" != "$expected" ]]; then
    echo "FAIL: named [$named], expected [$expected]" >&2
    failures=$((failures + 1))
fi
if ! grep -q '^side -> top: linked (scratch_side -> scratch_top)' "$SCRATCH/out.txt"; then
    echo "FAIL: an upward link is not named with its chain of links" >&2
    failures=$((failures + 1))
fi

write_table "low mid top" "low"
if ! python3 "$ROOT/scripts/check_layer_links.py" "$PROJECT/build" --root "$PROJECT" \
        >"$SCRATCH/agree.txt" 2>&1; then
    echo "FAIL: the check fails where the table and the links agree:" >&2
    cat "$SCRATCH/agree.txt" >&2
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    echo "--- check output on the scratch project:" >&2
    cat "$SCRATCH/out.txt" >&2
    exit 1
fi
echo "check_layer_links: every case as expected"
