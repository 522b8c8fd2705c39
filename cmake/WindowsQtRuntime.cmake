# SPDX-License-Identifier: MIT
# The Qt program on Windows, built with MinGW-w64: the Qt DLLs it needs at
# run time, for the tests that run it under Wine and for the installed
# program.
#
# Included by WindowsRuntime.cmake once Qt is found: adds Qt's bin to
# DRELLIK_WINDOWS_RUNTIME_DIRS; drellik_install_windows_runtime(DESTINATION d
# COMPONENT c) installs the DLLs beside the program, as windeployqt would on
# Windows.

list(APPEND DRELLIK_WINDOWS_RUNTIME_DIRS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")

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
