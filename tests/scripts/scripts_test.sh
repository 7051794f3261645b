#!/usr/bin/env bash
# The shared script logic of scripts/common.sh, on a scratch project and with
# stand-in system commands:
# - a build tree left by a failed first configure, by another generator, or
#   by a hand-run cmake with another build type is configured again from the
#   preset before it is built;
# - missing packages are installed through apt-get as root, through sudo
#   otherwise, and a user without sudo is told what to install and how, and
#   the step fails.
# Usage: scripts_test.sh <project root>
set -uo pipefail

ROOT="$(cd "$1" && pwd)"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
failures=0
passes=0

check() { # description, then a command that must succeed
    local what="$1"
    shift
    if "$@"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAIL: $what" >&2
    fi
}

fails() { ! "$@"; }

cache_value() { # build dir, variable
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# --- Configuring and building ------------------------------------------------

PROJECT="$SCRATCH/project"
mkdir -p "$PROJECT"
cp "$ROOT/CMakePresets.json" "$PROJECT/"
cat >"$PROJECT/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(scratch NONE)
set(TINKVELL_PRESET "" CACHE STRING "")
if(EXISTS "${CMAKE_SOURCE_DIR}/fail-configure")
    message(FATAL_ERROR "configure fails on purpose")
endif()
add_custom_target(built ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built)
CMAKE

build() { # runs the scripts' build step for the default preset in a subshell
    (TINKVELL_ROOT="$PROJECT" && source "$ROOT/scripts/common.sh" &&
        tinkvell_build default build) >"$SCRATCH/build.log" 2>&1
}

from_preset() {
    [[ -f "$PROJECT/build/built" ]] &&
        [[ "$(cache_value "$PROJECT/build" CMAKE_GENERATOR)" == Ninja ]] &&
        [[ "$(cache_value "$PROJECT/build" CMAKE_BUILD_TYPE)" == RelWithDebInfo ]] &&
        [[ "$(cache_value "$PROJECT/build" TINKVELL_PRESET)" == default ]]
}

# A failed first configure, then the cause is gone.
touch "$PROJECT/fail-configure"
check "a failing configure fails the build step" fails build
check "the failed configure left a cache" test -f "$PROJECT/build/CMakeCache.txt"
rm "$PROJECT/fail-configure"
check "the next run configures and builds" build
check "the tree is the preset's after a failed configure" from_preset

# A tree made by another generator and build type.
rm -rf "$PROJECT/build"
cmake -S "$PROJECT" -B "$PROJECT/build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug \
    >"$SCRATCH/other.log" 2>&1
check "a tree of another generator is built" build
check "the tree of another generator becomes the preset's" from_preset

# The preset's tree with its build type changed by hand.
cmake -DCMAKE_BUILD_TYPE=Debug "$PROJECT/build" >"$SCRATCH/other.log" 2>&1
check "a tree with another build type is built" build
check "the build type is the preset's again" from_preset

# --- Installing packages -----------------------------------------------------

# Stand-ins: nothing is installed, apt-get and sudo note their calls.
FAKE="$SCRATCH/bin"
mkdir -p "$FAKE"
for tool in grep cat dirname; do
    ln -s "$(command -v "$tool")" "$FAKE/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$FAKE/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >>"%s/calls"\n' "$SCRATCH" >"$FAKE/apt-get"
printf '#!/bin/sh\necho "sudo $*" >>"%s/calls"\nexec "$@"\n' "$SCRATCH" >"$SCRATCH/sudo"
chmod +x "$FAKE/dpkg-query" "$FAKE/apt-get" "$SCRATCH/sudo"

ensure() { # user id; runs the package step with only the stand-ins on PATH
    printf '#!/bin/sh\necho %s\n' "$1" >"$FAKE/id"
    chmod +x "$FAKE/id"
    rm -f "$SCRATCH/calls"
    touch "$SCRATCH/calls"
    PATH="$FAKE" /bin/bash -c "source '$ROOT/scripts/common.sh' && tinkvell_ensure_packages" \
        >"$SCRATCH/out" 2>"$SCRATCH/err"
}

packages="$(bash -c "source '$ROOT/scripts/common.sh' && echo \"\${TINKVELL_PACKAGES[*]}\"")"

ensure 1000
status=$?
check "a user without sudo fails the step" test "$status" -ne 0
check "a user without sudo is not left with 'command not found'" \
    fails grep -q 'command not found' "$SCRATCH/err"
check "a user without sudo is told the command" \
    grep -qF "apt-get install -y $packages" "$SCRATCH/err"
check "nothing is installed without sudo" test ! -s "$SCRATCH/calls"

ln -s "$SCRATCH/sudo" "$FAKE/sudo"
ensure 1000
check "a user with sudo installs" test $? -eq 0
check "through sudo" grep -qF "sudo apt-get install -y -qq $packages" "$SCRATCH/calls"
rm "$FAKE/sudo"

ensure 0
check "root installs" test $? -eq 0
check "root installs with apt-get itself" \
    bash -c "grep -qxF 'apt-get install -y -qq $packages' '$SCRATCH/calls' && ! grep -q sudo '$SCRATCH/calls'"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
