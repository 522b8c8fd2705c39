# SPDX-License-Identifier: MIT
# The Qt program on Windows, built with MinGW-w64: the DLLs it needs at run
# time, for the tests that run it under Wine and for the installed program.
#
# Included once Qt is found. Sets DRELLIK_WINDOWS_RUNTIME_DIRS (the host
# directories holding those DLLs) and points the cross-compiling emulator
# at them; drellik_install_windows_runtime(DESTINATION d COMPONENT c)
# installs them beside the program, as windeployqt would on Windows.

# The project's own binaries carry the C++ run-time linked in; Qt's DLLs use
# the DLLs of the toolchain that built them.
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

set(qtBin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
set(DRELLIK_WINDOWS_RUNTIME_DIRS "${qtBin}")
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

# The Qt DLLs and plugins the program loads: the windows platform and the
# native style. The offscreen platform serves the tests only, which take it
# from Qt's own folder; a workstation never runs without a screen.
function(drellik_install_windows_runtime)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "DESTINATION;COMPONENT" "")
    set(libraries)
    foreach(module Core Gui Widgets)
        list(APPEND libraries "$<TARGET_FILE:Qt6::${module}>")
    endforeach()
    install(FILES ${libraries} ${DRELLIK_WINDOWS_RUNTIME_DLLS} DESTINATION ${ARG_DESTINATION}
            COMPONENT ${ARG_COMPONENT})
    install(FILES "$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>" DESTINATION ${ARG_DESTINATION}/platforms
            COMPONENT ${ARG_COMPONENT})
    install(FILES "$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>" DESTINATION ${ARG_DESTINATION}/styles
            COMPONENT ${ARG_COMPONENT})
endfunction()
