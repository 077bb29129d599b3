#!/usr/bin/env bash
# Builds the libFuzzer state fuzzer with Debian's clang (address sanitizer on the
# shared code, libFuzzer on the target) and runs it for a bounded time over the
# committed seed corpus. New inputs go to a scratch folder in the build dir; a
# crash leaves its input there as crash-* and fails the stage.
set -euo pipefail

root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)"
build="${QUORVIX_FUZZ_DIR:-$root/build-fuzz}"
seconds="${QUORVIX_FUZZ_SECONDS:-60}"
jobs="${QUORVIX_JOBS:-$(nproc)}"

start=$(date +%s)
# RelWithDebInfo at -O1 (JUCE adds -O3 only to Release): the JUCE translation
# units compile faster, and the fuzzer needs coverage more than speed.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DQUORVIX_FUZZ=ON -DQUORVIX_NO_LTO=ON -DQUORVIX_BUILD_BENCH=OFF -DQUORVIX_BUILD_TOOLS=OFF \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address"
cmake --build "$build" -j "$jobs" --target QuorvixStateFuzzer
built=$(date +%s)

scratch="$build/fuzz-corpus"
rm -rf "$scratch"
mkdir -p "$scratch"
"$build/tests/fuzz/QuorvixStateFuzzer" "$scratch" "$root/tests/fuzz/corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/"
echo "fuzz: build $((built - start)) s, run $(($(date +%s) - built)) s"
