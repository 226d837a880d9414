# Shared by scripts/run, scripts/test and scripts/fuzz. Source it; do not run it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# System packages the build, the tests and the benchmarks need.
KELVORN_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libxkbcommon-dev
    libgif-dev libzstd-dev zlib1g-dev ccache libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils
    qt6-qpa-plugins qt6-image-formats-plugins libqt6svg6 dpkg-dev librsvg2-bin desktop-file-utils appstream shared-mime-info lintian man-db)

# ensure_packages PKG...: installs the packages that are missing, non-interactively.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
    fi
}

# The compiler cache keys on paths relative to the checkout, so clones and worktrees share it.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

jobs() { nproc 2>/dev/null || echo 2; }
