# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (only those that are missing) and builds a CMake preset.

# The project root; a caller may name another (the scripts' own test does).
TINKVELL_ROOT="${TINKVELL_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

TINKVELL_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev clang-format clang-tidy
    googletest libgtest-dev libbenchmark-dev libgmp-dev nlohmann-json3-dev
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-webengine-dev qt6-qpa-plugins
    qt6-translations-l10n
    libpulse-dev pkgconf pulseaudio pulseaudio-utils sox
    fonts-arphic-uming fonts-arphic-ukai fonts-noto-cjk
    xvfb xauth dbus-daemon
)

tinkvell_ensure_packages() {
    local missing=() pkg
    for pkg in "${TINKVELL_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    ((${#missing[@]} == 0)) && return 0

    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null 2>&1; then
            {
                echo "Tinkvell needs these Debian packages, which are not installed:"
                echo "  ${missing[*]}"
                echo "This script installs them only as root or through sudo, and sudo is missing."
                echo "Install them as root, for example:"
                echo "  su -c 'apt-get update && apt-get install -y ${missing[*]}'"
                echo "then run this script again."
            } >&2
            return 1
        fi
        sudo=(sudo)
    fi

    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# True when the build tree's cache came from this preset with its generator:
# the preset writes its name into TINKVELL_PRESET.
tinkvell_cache_from_preset() {
    local preset="$1" cache="$2/CMakeCache.txt"
    [[ -f "$cache" ]] &&
        grep -qx "TINKVELL_PRESET:STRING=$preset" "$cache" &&
        grep -qx "CMAKE_GENERATOR:INTERNAL=Ninja" "$cache"
}

# Configures a preset, then builds it (incrementally after the first time).
# Configuring again each time is quick and puts back the preset's settings; a
# cache that another preset, generator or hand-run cmake left, or that a
# failed configure left broken, is removed first (once more after a failure),
# so that no old tree is built as it is.
tinkvell_build() {
    local preset="$1" dir="$2"
    cd "$TINKVELL_ROOT"
    if [[ -e "$dir/CMakeCache.txt" ]] && ! tinkvell_cache_from_preset "$preset" "$dir"; then
        echo "Build tree $dir was not configured by preset $preset; configuring it afresh."
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    if ! cmake --preset "$preset"; then
        echo "Configuring $dir failed; trying once more from an empty cache." >&2
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
        cmake --preset "$preset"
    fi
    cmake --build --preset "$preset"
}
