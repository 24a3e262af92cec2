#!/usr/bin/env bash
# The fuzz smoke run of CI: builds the targets, replays every seed and every
# kept regression input through them, then fuzzes each target briefly from its
# seeds. Exits non-zero when any input fails.
#   fuzz/smoke.sh            (RUNS=N mutations per target, default 3000)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BUILD:-build-fuzz}
RUNS=${RUNS:-3000}
TARGETS=(door_sys user_rec makewild all_files activity_log records cfg use_list visit)
fuzz/build.sh "$BUILD" >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
for T in "${TARGETS[@]}"; do
  BINARY=$ROOT/$BUILD/fuzz_$T
  INPUTS=("$ROOT/fuzz/corpus/$T")
  [ -d "fuzz/regressions/$T" ] && INPUTS+=("$ROOT/fuzz/regressions/$T")
  # Paths are absolute: every target works in a scratch directory of its own.
  if ! "$BINARY" -runs=0 "${INPUTS[@]}" >"$WORK/$T.replay" 2>&1; then
    cat "$WORK/$T.replay" >&2
    echo "fuzz/smoke.sh: $T fails on a kept input" >&2
    exit 1
  fi
  mkdir -p "$WORK/$T/corpus" "$WORK/$T/crashes"
  cp "$ROOT/fuzz/corpus/$T"/* "$WORK/$T/corpus/"
  if ! "$BINARY" -runs="$RUNS" -max_len=8192 -timeout=20 -artifact_prefix="$WORK/$T/crashes/" \
      "$WORK/$T/corpus" >"$WORK/$T.fuzz" 2>&1; then
    tail -40 "$WORK/$T.fuzz" >&2
    mkdir -p "$BUILD/smoke-crashes/$T"
    cp "$WORK/$T/crashes"/* "$BUILD/smoke-crashes/$T/" 2>/dev/null || true
    echo "fuzz/smoke.sh: $T failed while fuzzing; input kept in $BUILD/smoke-crashes/$T/" >&2
    exit 1
  fi
  echo "fuzz $T: kept inputs and $RUNS runs passed"
done
echo "fuzz: ${#TARGETS[@]} passed, 0 failed"
