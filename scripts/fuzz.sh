#!/usr/bin/env bash
# Builds the fuzz targets of the engine and the link library with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a fixed
# time (FUZZ_SECONDS, 60 by default) from its seed corpus in fuzz/corpus, all
# at once, from a fixed random seed (FUZZ_SEED, 1 by default), so that a run
# is repeated as it went, a shorter one as the beginning of a longer one; a
# longer search takes another seed. With --build-only it builds them and stops.
# New inputs go to a
# scratch folder, never into the repository; a crash fails the script and
# leaves the input that caused it in the build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${FUZZ_JOBS:-$(nproc)}"
seconds="${FUZZ_SECONDS:-60}"
seed="${FUZZ_SEED:-1}"
build="${TRELLAN_FUZZ_BUILD_DIR:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DTRELLAN_BUILD_APP=OFF -DTRELLAN_BUILD_TESTS=OFF -DTRELLAN_FUZZ=ON \
  -DTRELLAN_SANITIZE=address,undefined >/dev/null
targets=(gsd project slave_diag serial_frame call_sequences)
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}" trellan_data
if [ "${1:-}" = "--build-only" ]; then exit 0; fi

# They run side by side, so the whole takes about FUZZ_SECONDS. Their
# scratch files go to memory where there is a file system for it.
scratch="${FUZZ_TMPDIR:-/tmp}"
if [ -z "${FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
pids=()
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  # A call sequence reaches tens of thousands of features: weighing each
  # input's rare ones (the entropic schedule) cost a fifth of its time, and
  # the plain schedule covers as much in as many inputs.
  extra=()
  if [ "$target" = call_sequences ]; then extra=(-entropic=0); fi
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 TMPDIR="$scratch" \
    "$build/bin/fuzz_$target" "${extra[@]}" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus/$target" >"$work/log" 2>&1 &
  pids+=("$!")
done
status=0
for i in "${!targets[@]}"; do
  work="$build/fuzz-work/${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz_${targets[$i]}: $(grep -E "stat::number_of_executed_units" "$work/log" | awk '{print $2}') inputs in ${seconds}s"
  else
    echo "fuzz_${targets[$i]} failed; the input is in $work/artifacts:"
    tail -n 60 "$work/log"
    status=1
  fi
done
exit "$status"
