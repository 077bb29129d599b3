#!/usr/bin/env bash
# Windows x64 module: cross-builds the plug-in with MinGW-w64 (Release) into
# build-win and runs its tests under Wine, all in one virtual X display.
set -euo pipefail

root="$(cd "${1:-.}" && pwd)"
build="${QUORVIX_WIN_BUILD_DIR:-$root/build-win}"
jobs="${QUORVIX_JOBS:-$(nproc)}"
began=$SECONDS
lap() { echo "--- windows: $1 done after $((SECONDS - began)) s"; }

bash "$root/tools/windows/build-deps.sh" "$root" "$build"
lap "dependencies"

cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
lap "build"

# A fresh Wine prefix inside the build tree, and no Wine server left from a run
# without a display (its windows could not be created later).
export WINEPREFIX="$build/wineprefix"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX" "$build/editor-windows.png"

xvfb-run -a -n 140 bash -c '
    cd "$1"
    status=0
    ctest --output-on-failure || status=$?
    "$2" -w
    exit $status' wine-tests "$build" "$wineserver"
lap "Wine tests"

if [ ! -s "$build/editor-windows.png" ]; then
    echo "the editor screenshot $build/editor-windows.png was not written" >&2
    exit 1
fi
echo "Windows module: $(find "$build/QuorvixVeldspar_artefacts/Release/VST3" -path '*x86_64-win*' -type f -name '*.vst3')"
echo "Editor screenshot: $build/editor-windows.png"
