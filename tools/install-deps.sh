#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the plug-in.
# Run as root (or through sudo).
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    juce-modules-source libfftw3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
)

# Further tool sets, one file per topic, each listing extra package names.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for list in "$here"/ci/*.packages; do
    [ -e "$list" ] || continue
    while read -r name; do
        [ -n "$name" ] && [ "${name:0:1}" != "#" ] && packages+=("$name")
    done < "$list"
done

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${packages[@]}"
