#!/usr/bin/env bash
# Kills "kvl resave" with SIGKILL at random moments and counts what the killed saves leave beside
# the target: stray files, and how large they are. The target must always be the previous file
# or the complete new one.
#
#   bash bench/killed_saves.sh KVL [INPUT] [RUNS]
#
# KVL is the built tool (build-rel/app/kvl/kvl), INPUT a large language file; without one, or
# with "-", a UTF-16 file of VERBALIS_BENCH_LINES lines (1,000,000) is made. RUNS defaults to 30.
# Everything happens in a folder of its own under $TMPDIR, removed at the end.
set -euo pipefail

usage="usage: killed_saves.sh KVL [INPUT] [RUNS]"
kvl=${1:?$usage}
input=${2:--}
runs=${3:-30}

work=$(mktemp -d "${TMPDIR:-/tmp}/verbalis-bench-killed-XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ "$input" = - ]; then
    python3 - "$work/input.kvl" "${VERBALIS_BENCH_LINES:-1000000}" <<'PYTHON'
import random, sys
words = ["Datei", "öffnen", "Speichern unter", "Einstellungen", "Übersetzung", "prüfen",
         "Ouvrir", "fichier", "Открыть", "файл", "ファイル", "保存", "Mở tệp", "Zapisz jako"]
rng = random.Random(4321)
lines = ["A" + " ".join(rng.choice(words) for _ in range(rng.randint(1, 6)))
         for _ in range(int(sys.argv[2]))]
with open(sys.argv[1], "wb") as out:
    out.write(b"\xff\xfe" + "\u2028".join(lines).encode("utf-16-le"))
PYTHON
else
    cp "$input" "$work/input.kvl"
fi
target="$work/out/dest.kvl"
mkdir "$work/out"

# One save to completion gives the target's full content and how long a save takes.
start=$(date +%s%N)
"$kvl" resave "$work/input.kvl" "$target"
duration_ns=$(($(date +%s%N) - start))
cp "$target" "$work/expected.kvl"
old="$work/old.kvl"
printf 'previous' >"$old"

broken=0
for ((run = 1; run <= runs; run++)); do
    cp "$old" "$target"
    # A moment anywhere in the save, start-up and loading included.
    delay_ns=$((RANDOM * 32768 + RANDOM))
    delay_ns=$((delay_ns % (duration_ns + 1)))
    "$kvl" resave "$work/input.kvl" "$target" &
    pid=$!
    sleep "$(printf '%d.%09d' $((delay_ns / 1000000000)) $((delay_ns % 1000000000)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! cmp -s "$target" "$old" && ! cmp -s "$target" "$work/expected.kvl"; then
        broken=$((broken + 1))
    fi
done

stray=$(find "$work/out" -mindepth 1 ! -path "$target" | wc -l)
largest=$(find "$work/out" -mindepth 1 ! -path "$target" -printf '%s\n' | sort -n | tail -1)
total=$(find "$work/out" -mindepth 1 ! -path "$target" -printf '%s\n' |
    awk '{ s += $1 } END { print s + 0 }')
echo "saves killed: $runs (a whole save takes $((duration_ns / 1000000)) ms)"
echo "stray files: $stray, largest ${largest:-0} bytes, together $total bytes"
echo "targets neither previous nor new: $broken"
