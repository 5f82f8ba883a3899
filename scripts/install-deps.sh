#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Verbalis need; with
# --packaging also the tools that make and check the Debian package (scripts/package.sh).
# Does nothing when they are all there already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config python3
    qt6-base-dev qt6-base-dev-tools libgl-dev libglx-dev
    libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
    clang libclang-rt-14-dev clang-format git
    libxml2-dev libxml2-utils gettext translate-toolkit python3-levenshtein
    libsqlite3-dev libpqxx-dev postgresql-15 postgresql-client-15
    libhunspell-dev hunspell-de-de hunspell-en-us
    xvfb xauth xdotool x11-utils x11-xkb-utils xkb-data imagemagick fonts-dejavu-core openbox
)
if [ "${1:-}" = "--packaging" ]; then
    packages+=(dpkg-dev file gzip lintian desktop-file-utils appstream shared-mime-info
               libglib2.0-bin man-db qt6-qpa-plugins)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this script as root to install them." >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
