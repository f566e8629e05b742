#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full suite, built
# once under AddressSanitizer and UndefinedBehaviorSanitizer (the program's
# windows, the engine, the link library and the simulator alike), the engine's
# fuzz targets for a minute, and two host threads calling the engine at once
# under ThreadSanitizer. TRELLAN_JOBS limits the parallel jobs (default: one
# per processor). The vendors' GSD files in ../shared/gsd-real are an extra:
# the tests over them are reported as skipped when that folder is not there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TRELLAN_JOBS:-$(nproc)}"
"$root/scripts/setup-deps.sh"

export QT_QPA_PLATFORM=offscreen

# One build serves the whole suite: a fault that only a sanitizer sees (a
# handler running on a half-destroyed window, a read past a buffer) fails the
# test that meets it. The program a user runs is built by run.sh, without them.
# The benchmarks are built here as well, so that they keep building and can be
# run from this build; their figures come from the optimised build the README
# names.
build="$root/build"
TRELLAN_BUILD_DIR="$build" "$root/scripts/build.sh" -DTRELLAN_SANITIZE=address,undefined -DTRELLAN_BUILD_BENCH=ON
# A test that keeps a processor busy takes one of the $jobs slots this file
# names; a test that mostly waits on the simulated bus takes none and runs
# beside them (cmake/TrellanTesting.cmake marks which is which).
cat > "$build/processors.json" <<EOF
{ "version": { "major": 1, "minor": 0 },
  "local": [ { "processors": [ { "id": "all", "slots": $jobs } ] } ] }
EOF

# The fuzz targets and the threaded build need nothing of the suite: they are
# built beside it at the lowest priority, on the processor time its waits leave
# idle, so that no test waits for them. Their output is shown where they fail.
tsan="$root/build-tsan"
side_log="$build/side-builds.log"
set -m
(
  FUZZ_JOBS="$jobs" nice -n 19 "$root/scripts/fuzz.sh" --build-only
  cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRELLAN_BUILD_APP=OFF -DCMAKE_CXX_FLAGS_DEBUG=-O1 \
    -DCMAKE_C_FLAGS_DEBUG=-O1 -DTRELLAN_SANITIZE=thread >/dev/null
  nice -n 19 cmake --build "$tsan" --parallel "$jobs" --target engine_two_callers_tests qvmlink zeptprtr zepqvs trellan_data
) >"$side_log" 2>&1 &
side=$!
set +m
trap 'kill -- "-$side" 2>/dev/null || true' EXIT

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$build" --output-on-failure --parallel "$((jobs + 24))" \
  --resource-spec-file "$build/processors.json"

if ! wait "$side"; then
  tail -n 80 "$side_log"
  echo "The fuzz targets or the threaded build failed to build (the whole output: $side_log)"
  exit 1
fi
trap - EXIT

FUZZ_JOBS="$jobs" "$root/scripts/fuzz.sh"

TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$tsan" --output-on-failure -R '^engine_two_callers_tests$'
