#!/usr/bin/env bash
# ThreadSanitizer stage: a second build of the project with -fsanitize=thread,
# building and running only the concurrency test targets listed below. Any
# report fails the stage (halt_on_error).
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
build="${QUORVIX_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${QUORVIX_JOBS:-$(nproc)}"

# Test executables to build and run with ThreadSanitizer, relative to the build
# tree: "<target>:<path>".
targets=(
    "ConcurrencyTests:tests/tsan/ConcurrencyTests"
)

flags="-fsanitize=thread"
cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVIX_NO_LTO=ON \
    -DQUORVIX_BUILD_BENCH=OFF \
    -DQUORVIX_BUILD_TOOLS=OFF \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags" > /dev/null

names=()
for entry in "${targets[@]}"; do
    names+=("${entry%%:*}")
done
cmake --build "$build" -j "$jobs" --target "${names[@]}"

for entry in "${targets[@]}"; do
    exe="$build/${entry#*:}"
    echo "--- ThreadSanitizer: $(basename "$exe")"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" "$exe"
done
