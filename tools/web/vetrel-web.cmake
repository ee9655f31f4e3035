# SPDX-License-Identifier: GPL-3.0-or-later
# The toolchain of the browser program: Debian's emscripten, through the toolchain file of the
# static Qt for WebAssembly built with it, whose prefix (tools/web/build-qt --print-prefix) is
# given as VETREL_WEB_QT. Qt's own build tools (moc, rcc, uic) are the host's of the same version.
# CMake's trial builds read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VETREL_WEB_QT)
if(NOT VETREL_WEB_QT)
    message(FATAL_ERROR "Set VETREL_WEB_QT to the prefix printed by tools/web/build-qt --print-prefix")
endif()
# Qt checks the emscripten version through the stand-in SDK folder build-qt keeps in the prefix.
set(ENV{EMSDK} ${VETREL_WEB_QT}/emsdk)
set(QT_CHAINLOAD_TOOLCHAIN_FILE /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "")
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
include(${VETREL_WEB_QT}/lib/cmake/Qt6/qt.toolchain.cmake)
