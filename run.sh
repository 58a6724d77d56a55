#!/usr/bin/env bash
# Installs what is missing, builds everything and signs in end to end: a host program loads
# libpellora.so and signs in against the local stand-in of the account service. Then one detection
# runs through the diagnosis program's window.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

scripts/install-deps.sh
scripts/build.sh build

# Nothing leaves this machine: no proxy from the environment.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY all_proxy no_proxy NO_PROXY

work=$(mktemp -d)
standin=
cleanup() {
  if [ -n "$standin" ]; then
    kill "$standin" 2>/dev/null || true
    wait "$standin" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
umask 077

# A key pair and an account made up for this run; they travel in the environment, never on a
# command line.
access_id=$(head -c 16 /dev/urandom | base64)
secret_key=$(od -An -tx1 -N20 /dev/urandom | tr -d ' \n')
account=demo@pellora.test
password=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')

PELLORA_STANDIN_ACCESS_ID=$access_id PELLORA_STANDIN_SECRET_KEY=$secret_key \
PELLORA_STANDIN_ACCOUNT=$account PELLORA_STANDIN_PASSWORD=$password \
  "$root/build/bin/pellora-standin" "$work/standin.ready" 2>"$work/standin.log" &
standin=$!
for _ in $(seq 1 300); do
  [ -f "$work/standin.ready" ] && break
  if ! kill -0 "$standin" 2>/dev/null; then
    cat "$work/standin.log" >&2
    echo "run.sh: the account service stand-in did not start" >&2
    exit 1
  fi
  sleep 0.1
done
[ -f "$work/standin.ready" ] || { echo "run.sh: the account service stand-in did not start" >&2; exit 1; }
url=$(sed -n 's/^url=//p' "$work/standin.ready")
ca=$(sed -n 's/^ca=//p' "$work/standin.ready")
echo "account service stand-in: $url"

# The kit's deployment: the stand-in's CA, the key pair, notices and usage events at the stand-in.
cat >"$work/deployment.ini" <<INI
[hosts]
account=account.pellora.test
notice=${url#https://}
[account]
access_id=$access_id
secret_key=$secret_key
[tls]
ca_bundle=$ca
[usage]
server=$url
INI

# The kit's work folder outlives the run, so the day's log file can be read afterwards.
kit_folder="$root/build/run/"
mkdir -p "$kit_folder"
PELLORA_DEPLOYMENT="$work/deployment.ini" PELLORA_ACCOUNT=$account PELLORA_PASSWORD=$password \
  "$root/build/bin/pellora-host" "$root/build/lib/libpellora.so" "$kit_folder" "$url"

log=$(ls -t "$kit_folder"pelloralog/*.log 2>/dev/null | head -n 1 || true)
if [ -n "$log" ]; then
  echo "-- the sign-in in the day's log:"
  grep -E '^(-->task|url:|method:|remote:|local:|httpCode:|<--task)' "$log" | tail -n 7 || true
fi
kill "$standin" 2>/dev/null || true
wait "$standin" 2>/dev/null || true
standin=
cat "$work/standin.log"
"$root/build/bin/pellora-transfer-demo" "$root/build/lib/libpellora.so"

# A detection through the diagnosis program's window, against the tests' loopback world; prints
# the detect log and the path of the result page's screenshot.
scripts/run-detect-window.sh build
