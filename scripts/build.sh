#!/usr/bin/env bash
# Configures and builds Trellan with its tests into build/ (or $TRELLAN_BUILD_DIR).
# Optimised lightly and without debug information: the tests run fast enough
# at -O1 and the whole tree builds in a fraction of the time on small machines.
# The program a user runs is built by run.sh, at -O2, in a folder of its own.
# TRELLAN_JOBS limits the parallel jobs (default: one per processor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TRELLAN_BUILD_DIR:-$root/build}"
jobs="${TRELLAN_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1 "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
