#!/usr/bin/env bash
# Runs both demos against the freshly built bundle and the benchmarks briefly, so
# that CI proves they build and run. Real benchmark figures come from a longer run
# of build/bench/quorvix-bench.
set -euo pipefail
root="$1"
build="${QUORVIX_BUILD_DIR:-$root/build}"

"$build/tools/quorvix-demo" "$build/QuorvixVeldspar_artefacts/Release/VST3/Quorvix Veldspar.vst3" "$build"
"$build/tools/quorvix-analyse" "$build"
for png in editor-before.png editor-after.png; do
    test -s "$build/$png" || { echo "missing $png"; exit 1; }
done

for bench in "$build"/bench/quorvix-*bench; do
    "$bench" --benchmark_min_time=0.02
done
