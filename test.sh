#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (under ASan+UBSan, the concurrency
# tests under TSan, a short fuzz run of the parsers, then plain).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

scripts/install-deps.sh
jobs=$(nproc)

# Everything the tests send stays on this machine: no proxy from the environment.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY all_proxy no_proxy NO_PROXY

# Stack traces need only line tables: full debug information would add about 40% to the
# optimised builds. Unity builds take about a third off each tree's compile time.
scripts/build.sh build -DPELLORA_LINE_TABLES_ONLY=ON -DPELLORA_UNITY_BUILD=ON
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLORA_SANITIZE=address,undefined -DPELLORA_BENCH=OFF \
  -DPELLORA_UNITY_BUILD=ON

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Qt keeps a few process-wide allocations alive until exit on purpose.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

echo "== sanitizer run"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 300
# The concurrency tests once more under TSan; only the executables that hold them are built.
cmake -S "$root" -B build-tsan -G Ninja -DPELLORA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLORA_SANITIZE=thread -DPELLORA_BENCH=OFF -DPELLORA_LINE_TABLES_ONLY=ON -DPELLORA_UNITY_BUILD=ON >/dev/null
cmake --build build-tsan --target concurrency_tests -- -j"$jobs"
echo "== thread sanitizer run"
TSAN_OPTIONS="halt_on_error=1:suppressions=$root/tests/tsan.supp" \
  ctest --test-dir build-tsan -L concurrency --output-on-failure -j"$jobs" --timeout 300

# The parsers of what peers send, fuzzed for a short while from their seeds (clang, ASan+UBSan).
scripts/fuzz-smoke.sh

echo "== test suite"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
