#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz/fuzz_<target>) with clang++, ASan
# and UBSan. The main build keeps its own compiler.
#   fuzz/build.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-fuzz}
CXX_FUZZ=${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++ || true)}
if [ -z "$CXX_FUZZ" ]; then
  echo "fuzz/build.sh: clang++ not found (tools/install-test-deps.sh --fuzz installs it)" >&2
  exit 1
fi
cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}"
