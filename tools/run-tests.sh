#!/usr/bin/env bash
# Builds the plug-in (Release) and runs the whole test suite: unit and hosted
# tests, then every further stage in tools/ci/*.sh (sanitizer builds, fuzzing,
# the Windows module), in name order. Stops at the first failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVIX_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
(cd "$build" && xvfb-run -a ctest --output-on-failure -j "$jobs")
echo "=== Release build and tests passed in $SECONDS s"

started=$SECONDS
for stage in "$root"/tools/ci/*.sh; do
    [ -e "$stage" ] || continue
    echo "=== $(basename "$stage")"
    stage_start=$SECONDS
    bash "$stage" "$root"
    echo "=== $(basename "$stage") passed in $((SECONDS - stage_start)) s"
done
echo "Stages took $((SECONDS - started)) s in all."
echo "All tests passed."
