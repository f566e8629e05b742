#!/usr/bin/env bash
# Installs what is missing, builds, and starts Trellan.
# The program is built optimised (-O2) into build-release/ (or
# $TRELLAN_RUN_BUILD_DIR), without the tests: only the program and the
# libraries and data it loads. The test build in build/ is left alone.
# TRELLAN_JOBS limits the parallel jobs (default: one per processor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TRELLAN_RUN_BUILD_DIR:-$root/build-release}"
jobs="${TRELLAN_JOBS:-$(nproc)}"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DTRELLAN_BUILD_TESTS=OFF -DTRELLAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"
exec "$build/bin/trellan" "$@"
