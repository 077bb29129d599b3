# Additions for the Windows x64 cross build (MinGW-w64, see
# cmake/mingw-w64-x86_64.cmake), included by the top CMakeLists.txt.
#
# Debian's JUCE has its bundled image codecs removed; the Windows module links
# static MinGW builds of libpng and libjpeg-turbo made by
# tools/windows/build-deps.sh, and zlib from libz-mingw-w64-dev. The spectra's
# transforms run on FFTW, as on Linux, from a static MinGW build made by the
# same script, so the module needs no FFTW DLL.

set (QUORVIX_WIN_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH
    "Prefix of the static MinGW libpng, libjpeg and FFTW (tools/windows/build-deps.sh)")

foreach (file lib/libpng16.a lib/libjpeg.a lib/libfftw3f.a include/fftw3.h)
    if (NOT EXISTS "${QUORVIX_WIN_DEPS}/${file}")
        message (FATAL_ERROR "${QUORVIX_WIN_DEPS}/${file} is missing: run tools/windows/build-deps.sh first")
    endif()
endforeach()
find_library (QUORVIX_MINGW_ZLIB NAMES libz.a REQUIRED)

target_include_directories (QuorvixVeldspar PRIVATE "${QUORVIX_WIN_DEPS}/include")
target_link_libraries (QuorvixVeldspar PRIVATE
    "${QUORVIX_WIN_DEPS}/lib/libpng16.a"
    "${QUORVIX_WIN_DEPS}/lib/libjpeg.a"
    "${QUORVIX_MINGW_ZLIB}")

target_link_libraries (QuorvixVeldspar PRIVATE "${QUORVIX_WIN_DEPS}/lib/libfftw3f.a")

# The Linux test suite, benchmarks and demo host need GoogleTest, Google
# Benchmark and a JUCE host build for Linux; the Windows module has its own
# Wine-hosted tests instead.
set (QUORVIX_BUILD_TESTS OFF)
set (QUORVIX_BUILD_BENCH OFF)
set (QUORVIX_BUILD_TOOLS OFF)

enable_testing()
add_subdirectory ("${CMAKE_SOURCE_DIR}/tests/windows" "${CMAKE_BINARY_DIR}/tests/windows")
