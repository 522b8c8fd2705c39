# SPDX-License-Identifier: MIT
# The DLLs a MinGW-w64 build's programs need at run time, for the tests that
# run them under Wine and for the installed program.
#
# drellik and drellikctl link MinGW's C++ run-time DLLs, which the Qt DLLs
# installed beside them use too (app/, ctl/); the display library and
# tarnix-vrelsim carry the run-time linked in. Sets
# DRELLIK_WINDOWS_RUNTIME_DLLS (MinGW's), DRELLIK_WINDOWS_RUNTIME_DIRS (the
# host directories holding them and, with Qt 6, Qt's own: WindowsQtRuntime.cmake)
# and points the cross-compiling emulator at those directories.

set(DRELLIK_WINDOWS_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    file(REAL_PATH "${path}" path)
    list(APPEND DRELLIK_WINDOWS_RUNTIME_DLLS "${path}")
endforeach()

set(DRELLIK_WINDOWS_RUNTIME_DIRS)
if(DRELLIK_BUILD_GUI AND DRELLIK_QT_MAJOR_VERSION STREQUAL "6")
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsQtRuntime.cmake)
endif()
foreach(dll IN LISTS DRELLIK_WINDOWS_RUNTIME_DLLS)
    get_filename_component(dir "${dll}" DIRECTORY)
    list(APPEND DRELLIK_WINDOWS_RUNTIME_DIRS "${dir}")
endforeach()
list(REMOVE_DUPLICATES DRELLIK_WINDOWS_RUNTIME_DIRS)

if(CMAKE_CROSSCOMPILING_EMULATOR)
    foreach(dir IN LISTS DRELLIK_WINDOWS_RUNTIME_DIRS)
        list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --path "${dir}")
    endforeach()
endif()
