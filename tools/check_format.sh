#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of it with the root
# .clang-format. The generated tables are left out: their bytes are their generators'.
# Usage: bash tools/check_format.sh [--fix]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
fix=0
[ "${1:-}" = --fix ] && fix=1
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^document/generated/')
drift=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
        drift+=("$f")
    fi
done
if [ ${#drift[@]} -eq 0 ]; then
    echo "format: ${#files[@]} files as .clang-format writes them"
    exit 0
fi
if [ $fix -eq 1 ]; then
    clang-format --style=file -i "${drift[@]}"
    echo "format: reformatted ${#drift[@]} files"
    exit 0
fi
echo "format: ${#drift[@]} files differ from .clang-format (bash tools/check_format.sh --fix):" >&2
printf '  %s\n' "${drift[@]}" >&2
exit 1
