#!/usr/bin/env bash
# Runs one detection through the diagnosis program's real window against the tests' loopback
# world (web hosts, time server, the account service for the kit, an office suite in a temporary
# folder whose cloud service the launcher address starts) and prints the detect log and the path of
# the result page's screenshot.
#   run-detect-window.sh BUILD_DIR
# The window goes to $DISPLAY when there is one, else to Qt's offscreen platform.
set -euo pipefail
build=$(cd "$1" && pwd)
bin="$build/bin"

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY all_proxy no_proxy NO_PROXY

work=$(mktemp -d)
world=
cleanup() {
  if [ -n "$world" ]; then
    kill "$world" 2>/dev/null || true
    wait "$world" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# Qt wants a runtime folder of the user's own.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

"$bin/pellora-detect-world" "$work/world.ready" 2>"$work/world.log" &
world=$!
for _ in $(seq 1 300); do
  [ -f "$work/world.ready" ] && break
  if ! kill -0 "$world" 2>/dev/null; then
    cat "$work/world.log" >&2
    echo "run-detect-window.sh: the detection's world did not start" >&2
    exit 1
  fi
  sleep 0.1
done
[ -f "$work/world.ready" ] || { echo "run-detect-window.sh: the detection's world did not start" >&2; exit 1; }
value() { sed -n "s/^$1=//p" "$work/world.ready"; }

platform=${QT_QPA_PLATFORM:-}
[ -n "${DISPLAY:-}" ] || platform=offscreen
screenshot="$build/run/pellora-detect-result.png"
mkdir -p "$build/run"
echo "-- a detection through the window ($( [ "$platform" = offscreen ] && echo offscreen || echo "display $DISPLAY" )),"
echo "   against $(value world):"
PELLORA_DETECT_CONFIG=$(value config) PELLORA_DEPLOYMENT=$(value deployment) \
APPDATA=$(value appdata) LOCALAPPDATA=$(value localappdata) XDG_DATA_HOME=$(value data_home) \
QT_QPA_PLATFORM=$platform \
  "$bin/pellora-detect-run" --cloud-service-mark="$(value mark)" --window="$screenshot" | tr -d '\r'
