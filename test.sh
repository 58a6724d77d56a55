#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (plain, then under ASan+UBSan).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

scripts/install-deps.sh
jobs=$(nproc)

scripts/build.sh build
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLORA_SANITIZE=address,undefined -DPELLORA_BENCH=OFF

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Qt keeps a few process-wide allocations alive until exit on purpose.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

echo "== sanitizer run"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 300
echo "== test suite"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
