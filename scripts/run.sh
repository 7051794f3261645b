#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tinkvell.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tinkvell_ensure_packages
tinkvell_build default build

if [[ -x "$TINKVELL_ROOT/build/bin/tinkvell" ]]; then
    exec "$TINKVELL_ROOT/build/bin/tinkvell" "$@"
fi
echo "Built; the program itself is not part of this build yet."
