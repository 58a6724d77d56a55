#!/usr/bin/env bash
# Configures and builds one build tree: build.sh DIR [extra cmake arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
cmake -S "$root" -B "$dir" -G Ninja -DPELLORA_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -- -j"$(nproc)"
