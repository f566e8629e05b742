#!/usr/bin/env bash
# Configures and builds Trellan into build/ (or $TRELLAN_BUILD_DIR).
# Optimised lightly and without debug information: the program is fast enough
# at -O1 and the whole tree builds in a fraction of the time on small machines.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TRELLAN_BUILD_DIR:-$root/build}"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1 "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
