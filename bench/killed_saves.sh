#!/usr/bin/env bash
# Kills "kvl resave" with SIGKILL at random moments and counts what the killed saves leave beside
# the target: stray files, and how large they are. The target must always be the previous file
# or the complete new one.
#
#   bash bench/killed_saves.sh KVL INPUT [RUNS]
#
# KVL is the built tool (build-rel/app/kvl/kvl), INPUT a large language file (bench_lines writes
# /tmp/verbalis-bench-lines.kvl, a million lines), RUNS defaults to 30.
set -euo pipefail

kvl=${1:?usage: killed_saves.sh KVL INPUT [RUNS]}
input=${2:?usage: killed_saves.sh KVL INPUT [RUNS]}
runs=${3:-30}

work=$(mktemp -d "${TMPDIR:-/tmp}/verbalis-killed-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$input" "$work/input.kvl"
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
