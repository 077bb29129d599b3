#!/usr/bin/env bash
# Builds the plug-in (Release) and runs the whole test suite: unit and hosted
# tests, then every further stage in tools/ci/*.sh (demos, sanitizer builds,
# fuzzing, the Windows module). Fails if any of them fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVIX_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
(cd "$build" && xvfb-run -a ctest --output-on-failure -j "$jobs")
echo "=== Release build and tests passed in $SECONDS s"

# Stages named 1* use ./build and run first, one after another. The others each
# build in a folder of their own; they run three at a time with a third of the
# cores each (a single build leaves most cores idle while it compiles the few
# large framework units or runs its tests), in reverse name order so that the
# cross build and the fuzzer start early.
started=$SECONDS
logs="$build/stage-logs"
mkdir -p "$logs"
lanes=3
parallel_jobs=$(( jobs / lanes + 1 ))

run_stage() {
    local stage="$1" name
    name="$(basename "$stage" .sh)"
    local stage_start=$SECONDS
    if "${@:2}" bash "$stage" "$root" > "$logs/$name.log" 2>&1; then
        tail -n 25 "$logs/$name.log"
        echo "=== $name passed in $((SECONDS - stage_start)) s"
    else
        cat "$logs/$name.log"
        echo "=== $name FAILED after $((SECONDS - stage_start)) s"
        return 1
    fi
}

failed=0
pending=()
for stage in "$root"/tools/ci/*.sh; do
    [ -e "$stage" ] || continue
    case "$(basename "$stage")" in
        1*) run_stage "$stage" env || failed=1 ;;
        *) pending=("$stage" "${pending[@]}") ;;
    esac
done

running=0
for stage in "${pending[@]}"; do
    if [ "$running" -ge "$lanes" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
    run_stage "$stage" env QUORVIX_JOBS="$parallel_jobs" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done

echo "Stages took $((SECONDS - started)) s in all."
if [ "$failed" != 0 ]; then
    echo "Some stages FAILED."
    exit 1
fi
echo "All tests passed."
