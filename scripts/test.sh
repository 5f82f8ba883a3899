#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the regular build with all tests, the core under AddressSanitizer and UndefinedBehaviorSanitizer,
# a short fuzz run, and a check that the generated tables match their generators.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh

jobs=$(nproc)

echo "== generated tables"
python3 tools/gen_codepages.py --check
python3 tools/gen_normalization.py --check

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

echo "== core under sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVERBALIS_CORE_ONLY=ON \
      -DVERBALIS_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
      >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure

echo "== fuzzing the loader"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVERBALIS_CORE_ONLY=ON -DVERBALIS_FUZZ=ON \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
      >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_load
mkdir -p build-fuzz/corpus
./build-fuzz/fuzz/fuzz_load -max_total_time="${VERBALIS_FUZZ_SECONDS:-60}" -print_final_stats=1 \
    build-fuzz/corpus tests/fixtures 2>build-fuzz/fuzz.log || { tail -50 build-fuzz/fuzz.log; exit 1; }
tail -3 build-fuzz/fuzz.log

echo "== all tests"
ctest --test-dir build --output-on-failure
