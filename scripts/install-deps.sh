#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the local stand-ins need, when missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev libcurl4-openssl-dev libnghttp2-dev libssl-dev zlib1g-dev openssl
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm-14
  # The tests link with lld: faster than ld.bfd at some forty executables with the kit in each.
  lld
  nginx-light libnginx-mod-http-echo tinyproxy dante-server microsocks curl
  # The transfer tests' proxy fallback: a real HTTP proxy with a hosts file of its own.
  squid
  # The download tests: folders shown the way file systems without modes or owners of their own show them.
  bindfs
  locales
  # The diagnosis program: windows through xcb, a CJK font for its Chinese texts; its tests' peers
  # (time server, firewall, X server, signed program files) and the tools that run checks in
  # namespaces and as another user.
  libxcb1-dev fonts-wqy-microhei xvfb xauth chrony nftables osslsigncode gcc-mingw-w64-i686 util-linux
  # The transfer tests: the independent signer their S3 signatures are checked against.
  python3-botocore
)
# The transfer tests' object store runs on Node.js; a machine may bring its own Node.js and npm.
if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

# Number texts must not follow the user's locale; the tests prove it under a decimal-comma locale.
ensure_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
  fi
}

# The object store the transfer tests run against, at the version its lock file pins, into the
# project's own folder (never a global install).
install_object_store_peer() {
  local folder
  folder="$(cd "$(dirname "$0")/.." && pwd)/tests/support/s3rver"
  if [ ! -x "$folder/node_modules/.bin/s3rver" ] ||
    [ "$folder/package-lock.json" -nt "$folder/node_modules/.package-lock.json" ]; then
    npm ci --prefix "$folder" --no-audit --no-fund --loglevel=error
  fi
}

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locale
  install_object_store_peer
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_test_locale
install_object_store_peer
