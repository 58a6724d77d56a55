#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the kit through a small host program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

scripts/install-deps.sh
scripts/build.sh build

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/build/bin/pellora-host" "$root/build/lib/libpellora.so" "$work"
