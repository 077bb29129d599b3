#!/usr/bin/env bash
# Builds static MinGW-w64 libpng, libjpeg-turbo and single-precision FFTW for the
# Windows module from Debian's own source packages (bookworm main) into
# <build-win>/deps/prefix. Debian's JUCE has its bundled copies of the image
# codecs removed; zlib comes from libz-mingw-w64-dev. FFTW runs the spectra's
# transforms, as on Linux. Nothing outside the build tree is touched: apt runs
# with a private configuration (its own source list and package lists).
#
#   tools/windows/build-deps.sh <repo root> <build-win folder>
set -euo pipefail

root="$(cd "$1" && pwd)"
build="$2"
deps="$build/deps"
prefix="$deps/prefix"
jobs="$(nproc)"
stamp="$prefix/.complete"
# The stamp names the source packages built into the prefix and what was
# installed of them, so a prefix from before one was added is rebuilt from scratch.
packages="libpng1.6 libjpeg-turbo fftw3"
contents="$packages; fftw3.h"

if [ -e "$stamp" ] && [ "$(cat "$stamp")" = "$contents" ]; then
    echo "Windows dependencies already built in $prefix"
    exit 0
fi

rm -rf "$deps"
mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/apt/sources.list.d" \
         "$deps/src" "$prefix"

cat > "$deps/apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST

apt_private=(
    -o "Dir::Etc::SourceList=$deps/apt/sources.list"
    -o "Dir::Etc::SourceParts=$deps/apt/sources.list.d"
    -o "Dir::State::Lists=$deps/apt/lists"
    -o "Dir::Cache=$deps/apt/cache"
    -o "APT::Sandbox::User=root"
    -o "Debug::NoLocking=1"
)
apt-get "${apt_private[@]}" -q update
# shellcheck disable=SC2086 # one word per package
(cd "$deps/src" && apt-get "${apt_private[@]}" -q source $packages)

png_src="$(find "$deps/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
jpeg_src="$(find "$deps/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
fftw_src="$(find "$deps/src" -maxdepth 1 -type d -name 'fftw3-*' | head -n 1)"
[ -d "$png_src" ] && [ -d "$jpeg_src" ] && [ -d "$fftw_src" ] || { echo "source packages not unpacked" >&2; exit 1; }

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
zlib_a=/usr/x86_64-w64-mingw32/lib/libz.a
[ -e "$zlib_a" ] || { echo "missing $zlib_a (libz-mingw-w64-dev)" >&2; exit 1; }

cmake -S "$png_src" -B "$deps/build/png" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    -DZLIB_LIBRARY="$zlib_a" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
cmake --build "$deps/build/png" -j "$jobs" --target png_static
cmake --install "$deps/build/png"

cmake -S "$jpeg_src" -B "$deps/build/jpeg" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF
cmake --build "$deps/build/jpeg" -j "$jobs" --target jpeg-static
# Only the library and its headers are needed, not the command-line programs.
install -m 644 "$deps/build/jpeg/libjpeg.a" "$prefix/lib/"
install -m 644 "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$prefix/include/"
# JUCE's JPEG reader defines JPEG_INTERNALS, so jpeglib.h pulls in jpegint.h too.
install -m 644 "$jpeg_src/jpegint.h" "$prefix/include/"

# JUCE includes jpeglib.h inside a namespace after <windows.h> and then names
# jpeglibNamespace::boolean, so that typedef must not be skipped when rpcndr.h
# has already declared the global one. Same type (unsigned char) either way.
cmake -DIN="$deps/build/jpeg/jconfig.h" -DOUT="$prefix/include/jconfig.h" -P "$root/tools/windows/UnguardJpegBoolean.cmake"

# FFTW, single precision only (JUCE's transform is float), with SSE2 and AVX
# codelets chosen at run time by CPU, as in Debian's own amd64 build. The
# release's configure script is used as shipped. No threads (JUCE plans and runs
# each transform on the calling thread), no Fortran wrappers, and no alloca (its
# configure warns it may be broken with MinGW-w64). MinGW-w64 has no memalign,
# posix_memalign or _mm_malloc, so FFTW uses its own aligned malloc for the
# 32 bytes AVX wants. CFLAGS are configure's choice for GCC without
# -mtune=native, so the library does not depend on the machine that builds it.
mkdir -p "$deps/build/fftw"
(cd "$deps/build/fftw" && "$fftw_src/configure" -q \
    --host=x86_64-w64-mingw32 --prefix="$prefix" \
    CC=x86_64-w64-mingw32-gcc-posix \
    CFLAGS="-O3 -fomit-frame-pointer -fstrict-aliasing -fno-schedule-insns" \
    --enable-float --enable-sse2 --enable-avx \
    --enable-static --disable-shared --disable-fortran --disable-doc \
    --disable-threads --disable-alloca --with-our-malloc)
# Only the library and its header: its parts, then the archive; not the tests or
# tools.
for dir in support kernel simd-support dft rdft reodft api; do
    make -C "$deps/build/fftw/$dir" -j "$jobs"
done
make -C "$deps/build/fftw" -j "$jobs" libfftw3f.la
install -m 644 "$deps/build/fftw/.libs/libfftw3f.a" "$prefix/lib/"
install -m 644 "$fftw_src/api/fftw3.h" "$prefix/include/"

echo "$contents" > "$stamp"
echo "Windows dependencies built in $prefix"
