#!/usr/bin/env bash
# The long fuzzing run: every target (or the ones named) for SECONDS, all in
# parallel, each in fork mode so that a crash does not end it. Per target in
# build-fuzz/runs/<target>/: corpus/ (the seeds, the regressions and what the
# run adds), crashes/ (every failing input), log. Prints the inputs run and
# the failures found per target.
#   fuzz/run.sh [SECONDS] [TARGET...]        (default 600 s, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${1:-600}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(door_sys user_rec makewild all_files activity_log records cfg use_list visit)
fuzz/build.sh build-fuzz >/dev/null

for T in "${TARGETS[@]}"; do
  RUN=$ROOT/build-fuzz/runs/$T
  mkdir -p "$RUN/corpus" "$RUN/crashes"
  cp -n fuzz/corpus/"$T"/* "$RUN/corpus/" 2>/dev/null || true
  cp -n fuzz/regressions/"$T"/* "$RUN/corpus/" 2>/dev/null || true
  # The long-line seeds replay whole in the tests; fuzzing them whole would
  # spend the run on a few huge inputs.
  LIMIT=()
  case $T in records | use_list) LIMIT=(-max_len=8192) ;; esac
  # Paths are absolute: every target works in a scratch directory of its own.
  "$ROOT/build-fuzz/fuzz_$T" "${LIMIT[@]}" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -timeout=20 -max_total_time="$SECONDS_EACH" -artifact_prefix="$RUN/crashes/" \
    "$RUN/corpus" >"$RUN/log" 2>&1 &
done
wait

printf '%-13s %12s %8s\n' target inputs failures
for T in "${TARGETS[@]}"; do
  RUN=$ROOT/build-fuzz/runs/$T
  RUNS=$(grep -oE '^#[0-9]+' "$RUN/log" | tail -1 | tr -d '#')
  printf '%-13s %12s %8s\n' "$T" "${RUNS:-0}" "$(find "$RUN/crashes" -type f | wc -l)"
done
