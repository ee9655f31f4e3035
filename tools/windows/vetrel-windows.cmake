# SPDX-License-Identifier: GPL-3.0-or-later
# The toolchain of the Windows programs: the MinGW-w64 one the static Qt was built with, and that
# Qt's prefix (tools/windows/build-qt --print-prefix), given as VETREL_WINDOWS_QT.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

if(VETREL_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VETREL_WINDOWS_QT})
    list(APPEND CMAKE_PREFIX_PATH ${VETREL_WINDOWS_QT})
    # Qt's own build tools (moc, rcc, uic) come from the host's Qt of the same version.
    set(QT_HOST_PATH /usr CACHE PATH "")
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()
