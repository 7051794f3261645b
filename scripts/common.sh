# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (only those that are missing) and builds a CMake preset.

TINKVELL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

TINKVELL_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev clang-format
    googletest libgtest-dev libbenchmark-dev libgmp-dev
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-webengine-dev qt6-qpa-plugins
    qt6-translations-l10n
    qt6-multimedia-dev pulseaudio pulseaudio-utils sox
    fonts-arphic-uming fonts-arphic-ukai fonts-noto-cjk
)

tinkvell_ensure_packages() {
    local missing=() pkg
    for pkg in "${TINKVELL_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    ((${#missing[@]} == 0)) && return 0

    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# Configures a preset once, then builds it (incrementally after the first time).
tinkvell_build() {
    local preset="$1" dir="$2"
    cd "$TINKVELL_ROOT"
    if [[ ! -f "$dir/CMakeCache.txt" ]]; then
        cmake --preset "$preset"
    fi
    cmake --build --preset "$preset"
}
