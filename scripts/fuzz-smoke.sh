#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan and UBSan) and runs each from its committed seeds for a short,
# bounded while: fuzz-smoke.sh [seconds per target]. A crash, a leak or a broken property fails the
# run; the input that caused it is kept under build-fuzz/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build-fuzz
seconds=${1:-20}
jobs=$(nproc)

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPELLORA_WERROR=ON -DPELLORA_FUZZ=ON -DPELLORA_TESTS=OFF -DPELLORA_BENCH=OFF >/dev/null
cmake --build "$dir" --target fuzz_targets -- -j"$jobs"

# A smaller quarantine than ASan's 256 MB still holds everything one input frees, and spares the
# page faults of cycling through fresh memory, which cost most of the time of small inputs.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=32
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Qt keeps a few process-wide allocations alive until exit on purpose.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
symbolizer=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer
# Temporary files of the targets stay in the build tree, also when a target dies.
export TMPDIR=$dir/tmp

rm -rf "$dir/corpus" "$dir/logs" "$TMPDIR"
mkdir -p "$dir/artifacts" "$dir/logs" "$TMPDIR"

# One target: new inputs go to a fresh folder in the build tree, the committed seeds stay as they are.
# With the fixed seed, runs that end by their run count try the same inputs; the time bound keeps a
# slow machine's run short.
run_target() {
  local name=$1
  mkdir -p "$dir/corpus/$name"
  "$dir/bin/${name}_fuzz" "$dir/corpus/$name" "$root/fuzz/corpus/$name" \
    -seed=1 -runs=2000000 -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$dir/artifacts/$name-" >"$dir/logs/$name.log" 2>&1
}

names=()
for target in "$dir"/bin/*_fuzz; do
  names+=("$(basename "$target" _fuzz)")
done

echo "== fuzz smoke run: ${#names[@]} targets, at most ${seconds}s each, $jobs at a time"
failed=()
for ((i = 0; i < ${#names[@]}; i += jobs)); do
  batch=("${names[@]:i:jobs}")
  pids=()
  for name in "${batch[@]}"; do
    run_target "$name" &
    pids+=($!)
  done
  for k in "${!batch[@]}"; do
    name=${batch[$k]}
    if wait "${pids[$k]}"; then
      echo "$name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$dir/logs/$name.log" | tail -1)"
    else
      failed+=("$name")
      tail -n 60 "$dir/logs/$name.log"
      echo "$name FAILED; log: $dir/logs/$name.log, input: $dir/artifacts/$name-*"
    fi
  done
done

[ ${#failed[@]} -eq 0 ] || { echo "fuzz smoke run failed: ${failed[*]}"; exit 1; }
echo "fuzz smoke run passed"
