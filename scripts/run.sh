#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it on the sample document.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target Verbalis
exec "$root/build/app/Verbalis"
