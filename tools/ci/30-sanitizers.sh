#!/usr/bin/env bash
# Second build of the test suite with AddressSanitizer and UndefinedBehaviour-
# Sanitizer, run under ctest: any report fails the stage. The plug-in bundle is
# instrumented too, so the hosted tests check the code inside the .so as well.
set -euo pipefail

root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)"
build="${QUORVIX_ASAN_DIR:-$root/build-asan}"
jobs="${QUORVIX_JOBS:-$(nproc)}"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
start=$(date +%s)

# RelWithDebInfo at -O1: JUCE's own flags add -O3 only to Release builds, and at
# -O1 the large JUCE translation units compile much faster under the sanitizers;
# -g1 keeps reports readable. No LTO (it only slows the link).
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DQUORVIX_NO_LTO=ON -DQUORVIX_BUILD_BENCH=OFF -DQUORVIX_BUILD_TOOLS=OFF \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
    -DCMAKE_MODULE_LINKER_FLAGS="$sanitize"
cmake --build "$build" -j "$jobs"
built=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The real-time tests (RealtimeTests, HostedrealtimeTests) replace malloc and
# free to count allocations; that cannot coexist with the sanitizer's allocator,
# so they run in the normal build only.
(cd "$build" && xvfb-run -a -n 120 ctest --output-on-failure -j "$jobs" --timeout 600 -E 'realtimeTests$|^RealtimeTests$')
echo "sanitizers: build $((built - start)) s, tests $(($(date +%s) - built)) s"
