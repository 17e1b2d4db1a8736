# SPDX-License-Identifier: MIT
# Cross-compiles Skymarks for 64-bit Windows with Debian's mingw-w64 (the
# -posix compilers) and runs what it builds under wine:
#   cmake -S . -B build-windows --toolchain cmake/toolchain-mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_target}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_target}-windres)
set(CMAKE_AR ${mingw_target}-gcc-ar-posix CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${mingw_target}-gcc-ranlib-posix CACHE FILEPATH "ranlib")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no DLL beside it: the C++ runtime, libgcc and the
# threads library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Programs built here (the tests, test discovery) run under wine, with the
# address space laid out without randomness: Debian's wine has no preloader
# to reserve its fixed addresses, and now and then a randomly placed mapping
# takes one of them, so that wine fails to start the program (status 1,
# "failed to map the shared user data").
find_program(SKYMARKS_WINE NAMES wine wine64 wine-stable REQUIRED)
find_program(SKYMARKS_SETARCH setarch REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SKYMARKS_SETARCH} x86_64 -R ${SKYMARKS_WINE})
