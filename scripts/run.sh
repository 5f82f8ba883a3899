#!/usr/bin/env bash
# Installs what is missing, builds the editor and kvl, and starts the editor on the sample
# document.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target Verbalis kvl
echo "Built $root/build/app/Verbalis and $root/build/app/kvl/kvl"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display is set (DISPLAY or WAYLAND_DISPLAY): start the editor from a" \
         "desktop session, or under a virtual X server: xvfb-run $root/build/app/Verbalis" >&2
    exit 1
fi
exec "$root/build/app/Verbalis"
