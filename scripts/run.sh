#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tinkvell.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tinkvell_ensure_packages
tinkvell_build default build

# The side panel's web engine refuses to run as root with its sandbox on.
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

exec "$TINKVELL_ROOT/build/bin/tinkvell" "$@"
