#!/usr/bin/env bash
# One step from a fresh Debian 12 machine to a working plug-in: installs the
# packages (through sudo unless run as root), builds Release, installs the VST3
# bundle into ~/.vst3 and runs the two demos into ./build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

if [ "$(id -u)" = 0 ]; then
    bash "$root/tools/install-deps.sh"
else
    sudo bash "$root/tools/install-deps.sh"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
cmake --install "$build"

"$build/tools/quorvix-demo" "$HOME/.vst3/Quorvix Veldspar.vst3" "$build"
echo
"$build/tools/quorvix-analyse" "$build"
