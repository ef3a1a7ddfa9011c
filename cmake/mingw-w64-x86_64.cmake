# Cross-builds the Qt-free libraries, their tests and rutmire-cli as static
# 64-bit Windows executables with Debian's mingw-w64 compiler (the POSIX
# thread model, which std::thread and GoogleTest need):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The window needs a Windows Qt and the map pictures need Cairo, neither of
# which Debian ships for Windows, so both are off here, and so are the
# benchmarks. GoogleTest is built from Debian's sources in
# /usr/src/googletest; CLI11 and nlohmann-json are header-only and come from
# /usr/include/CLI and /usr/include/nlohmann.
# Tests run under Wine: ctest uses wine64 as the emulator, with a Wine prefix
# inside the build folder.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RUTMIRE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RUTMIRE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RUTMIRE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RUTMIRE_MINGW_TRIPLE}-windres)

# Headers and libraries come from the cross sysroot only; programs (the
# compiler's helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${RUTMIRE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only in the cross sysroot, never at the build machine's
# libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${RUTMIRE_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Self-contained executables: no libstdc++, libgcc or winpthread DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(RUTMIRE_BUILD_GUI OFF CACHE BOOL "Build the Qt window")
set(RUTMIRE_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks")
set(RUTMIRE_BUILD_RENDER OFF CACHE BOOL "Build the map pictures (needs Cairo)")
set(RUTMIRE_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from its sources")
# CLI11's own package file points at /usr/include, which must not reach the
# cross compiler (it would find the build machine's C library there).
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cross-cli11 CACHE PATH "CLI11 for the cross build")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/cross-nlohmann_json CACHE PATH "nlohmann-json for the cross build")

# Test discovery would run each test executable at build time; list the tests
# when ctest starts instead, so a build needs no Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

find_program(RUTMIRE_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(RUTMIRE_WINE wine64)
if(RUTMIRE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${RUTMIRE_WINE})
endif()
