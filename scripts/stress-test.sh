#!/usr/bin/env bash
# Runs the whole test suite of a fresh clone of HEAD on a few cores that are oversubscribed several
# times over, as a slow or busy CI machine would be: ./test.sh pinned to the cores while stress-ng
# keeps four busy workers on each of them. Not part of ./test.sh.
#
#   stress-test.sh [--cores LIST] [--workers-per-core N] [--keep]
#
#   --cores LIST           the cores both run on, in taskset's list form (default 0,1)
#   --workers-per-core N   stress-ng workers per core (default 4)
#   --keep                 keep the clone and its build trees after a passing run too
#
# The clone is of the commit HEAD names: uncommitted changes are not in it. Its output goes to a
# log beside the clone; a failed run keeps the clone. ccache, when installed, serves the builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

cores=0,1
workers_per_core=4
keep=false
while [ $# -gt 0 ]; do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --workers-per-core) workers_per_core=$2; shift 2 ;;
    --keep) keep=true; shift ;;
    -h | --help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
if ! command -v stress-ng >/dev/null 2>&1; then
  echo "Installing: stress-ng"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends stress-ng
fi

# The number of cores in the list, as the pinned programs see it (also checks the list).
core_count=$(taskset -c "$cores" nproc)
workers=$((core_count * workers_per_core))

work=$(mktemp -d "${TMPDIR:-/tmp}/pellora-stress.XXXXXX")
clone=$work/pellora
log=$work/test.log
commit=$(git -C "$root" rev-parse HEAD)
git clone --quiet --no-hardlinks "$root" "$clone"
git -C "$clone" checkout --quiet --detach "$commit"

if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

# Both runs get process groups of their own, so that each can be stopped with all it started.
stress_pid=
run_pid=
stop() {
  local pid
  for pid in $run_pid $stress_pid; do
    kill -TERM -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  run_pid=
  stress_pid=
}
trap stop EXIT
trap 'echo "== interrupted; clone kept: $clone" >&2; exit 130' INT
trap 'echo "== stopped; clone kept: $clone" >&2; exit 143' TERM

echo "== $(git -C "$clone" log -1 --format='%h %s') in $clone"
echo "== ./test.sh on cores $cores beside $workers stress-ng CPU workers; log: $log"
setsid taskset -c "$cores" stress-ng --cpu "$workers" --timeout 0 --quiet &
stress_pid=$!

start=$(date +%s)
status=0
(cd "$clone" && exec setsid taskset -c "$cores" ./test.sh) >"$log" 2>&1 &
run_pid=$!
wait "$run_pid" || status=$?
run_pid=
elapsed=$(($(date +%s) - start))
stop

tail -n 30 "$log"
printf '== %s after %dh %02dm %02ds (exit status %d, load average %s)\n' \
  "$([ "$status" -eq 0 ] && echo passed || echo FAILED)" $((elapsed / 3600)) $((elapsed % 3600 / 60)) \
  $((elapsed % 60)) "$status" "$(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$status" -eq 0 ] && [ "$keep" = false ]; then
  rm -rf "$clone"
  echo "== log kept: $log"
else
  echo "== clone kept: $clone"
fi
exit "$status"
