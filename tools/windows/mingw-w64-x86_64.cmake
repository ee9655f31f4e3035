# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX threads, for std::thread and
# the C++ runtime's mutexes). Used for the static Qt and for the program itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VETREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VETREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VETREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VETREL_MINGW_TRIPLE}-windres)

# Libraries and headers of the target come from the MinGW sysroot and the prefixes given in
# CMAKE_PREFIX_PATH (the static Qt); programs run during the build come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VETREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
