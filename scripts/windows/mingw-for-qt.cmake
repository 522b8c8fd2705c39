# SPDX-License-Identifier: MIT
# Toolchain for building Qt itself for Windows with Debian's MinGW-w64.
# (Not named qt-toolchain.cmake: Qt refuses any toolchain file whose name
# matches its own generated qt.toolchain.cmake, dot as a wildcard.)
# Unlike the project's own toolchain, the C++ run-time stays a DLL: Qt's
# libraries pass standard-library objects to each other, which needs one
# shared copy of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
