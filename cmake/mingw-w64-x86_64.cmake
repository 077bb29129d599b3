# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix thread model).
# Everything is linked statically so the module imports only Windows system DLLs.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (QUORVIX_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${QUORVIX_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${QUORVIX_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER ${QUORVIX_MINGW_TRIPLE}-windres)
set (CMAKE_AR ${QUORVIX_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set (CMAKE_RANLIB ${QUORVIX_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")


set (CMAKE_FIND_ROOT_PATH /usr/${QUORVIX_MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# JUCE's CMake package is the host's (its juceaide runs here); it is found through JUCE_DIR.
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set (_quorvix_static "-static -static-libgcc -static-libstdc++")
set (CMAKE_EXE_LINKER_FLAGS_INIT "${_quorvix_static}")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "${_quorvix_static}")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "${_quorvix_static}")

# Windows test programs run under Wine.
find_program (QUORVIX_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if (NOT QUORVIX_WINE64)
    find_program (QUORVIX_WINE64 NAMES wine64 wine)
endif()
if (QUORVIX_WINE64)
    set (CMAKE_CROSSCOMPILING_EMULATOR "${QUORVIX_WINE64}")
endif()
