#!/usr/bin/env bash
# Installs what is missing, checks that the code is formatted as .clang-format says, builds
# everything and runs every test: the regular build with all tests (among them the check that the
# generated tables match their generators), the core and the window tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, and a short fuzz run of every parser. The core and the window
# tests run with a PostgreSQL server of their own (tests/pg/), so that the team memory's tests run
# too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh

jobs=$(nproc)

echo "== format"
bash tools/check_format.sh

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
    LSAN_OPTIONS="suppressions=$root/tests/pg/lsan.supp" \
    bash tests/pg/with-postgres.sh ctest --test-dir build-asan --output-on-failure

echo "== window tests under sanitizers"
# Editor teardown, the flash's nested event loop and edits during it, with the windows' own code
# instrumented. Qt itself is not, and its caches outlive the tests, so leaks are not reported.
cmake -S . -B build-asan-gui -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVERBALIS_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
      >/dev/null
mapfile -t window_tests < <(find tests/gui -name 'tst_*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
cmake --build build-asan-gui -j "$jobs" --target "${window_tests[@]}"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
    bash tests/pg/with-postgres.sh ctest --test-dir build-asan-gui -R '^tst_' --output-on-failure

echo "== fuzzing the parsers"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVERBALIS_CORE_ONLY=ON -DVERBALIS_FUZZ=ON \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
      >/dev/null
fuzz_targets=(fuzz_load fuzz_exchange fuzz_tmx fuzz_ini fuzz_normalize fuzz_checks fuzz_recovery fuzz_words)
cmake --build build-fuzz -j "$jobs" --target "${fuzz_targets[@]}"
# About a minute in all, shared out evenly.
fuzz_seconds=$(( (${VERBALIS_FUZZ_SECONDS:-60} + ${#fuzz_targets[@]} - 1) / ${#fuzz_targets[@]} ))
for target in "${fuzz_targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    seeds=()
    if [ "$target" = fuzz_load ]; then seeds=(tests/fixtures); fi
    echo "-- $target, $fuzz_seconds s"
    "./build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
        "build-fuzz/corpus/$target" "${seeds[@]}" 2>"build-fuzz/$target.log" \
        || { tail -50 "build-fuzz/$target.log"; exit 1; }
    tail -3 "build-fuzz/$target.log"
done

echo "== all tests"
bash tests/pg/with-postgres.sh ctest --test-dir build --output-on-failure
