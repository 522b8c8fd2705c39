# SPDX-License-Identifier: MIT
# The Windows installer (NSIS) and a ZIP of the same files:
#
#   cpack -G "NSIS;ZIP"   ->  drellik-<version>-win64.exe, drellik-<version>-win64.zip
#
# The program component holds drellik.exe and drellikctl.exe in bin\ with
# the Qt DLLs, plugins and run-time they need. The simulated driver is an
# optional component, off by default: on a workstation the maker's driver
# provides the display library. When chosen, its DLL goes where a driver
# installs it and the only place the program loads it from, the system
# directory; the installer never replaces a display library it finds there,
# and the uninstaller removes only the one it installed.

if(TARGET drellik AND COMMAND drellik_install_windows_runtime)
    drellik_install_windows_runtime(DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt COMPONENT program)

set(DRELLIK_SIMULATED_DRIVER_DIR simulated-driver)
install(TARGETS tarnixvrelxx LIBRARY DESTINATION ${DRELLIK_SIMULATED_DRIVER_DIR} COMPONENT simulated_driver)
install(TARGETS tarnix-vrelsim RUNTIME DESTINATION ${DRELLIK_SIMULATED_DRIVER_DIR} COMPONENT simulated_driver)

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME drellik)
set(CPACK_PACKAGE_VENDOR "The Drellik developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME "drellik-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Drellik")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Drellik")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
# The Start-menu entry: bin\drellik.exe as "Drellik".
set(CPACK_PACKAGE_EXECUTABLES drellik Drellik)

set(CPACK_COMPONENTS_ALL program simulated_driver)
# The ZIP holds every file, in the installed layout.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

# A 64-bit installer: the program is 64-bit, and a 32-bit installer would
# see SysWOW64 in place of the system directory.
set(CPACK_NSIS_EXECUTABLE "${CMAKE_CURRENT_LIST_DIR}/makensis-amd64.sh")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Drellik ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "Drellik ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/resources/WindowIcon.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/resources/WindowIcon.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\drellik.exe")
set(CPACK_NSIS_URL_INFO_ABOUT "${DRELLIK_HOMEPAGE}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

set(driver "tarnixvrelxx.dll")
set(marker "${DRELLIK_SIMULATED_DRIVER_DIR}\\\\installed-into-system-directory")
string(CONCAT CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "IfFileExists \\\"$INSTDIR\\\\${DRELLIK_SIMULATED_DRIVER_DIR}\\\\${driver}\\\" 0 drellik_driver_done\n"
    "  IfFileExists \\\"$SYSDIR\\\\${driver}\\\" drellik_driver_done 0\n"
    "  CopyFiles /SILENT \\\"$INSTDIR\\\\${DRELLIK_SIMULATED_DRIVER_DIR}\\\\${driver}\\\" \\\"$SYSDIR\\\"\n"
    "  FileOpen $0 \\\"$INSTDIR\\\\${marker}\\\" w\n"
    "  FileClose $0\n"
    "drellik_driver_done:\n")
string(CONCAT CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "IfFileExists \\\"$INSTDIR\\\\${marker}\\\" 0 drellik_undriver_done\n"
    "  Delete \\\"$SYSDIR\\\\${driver}\\\"\n"
    "  Delete \\\"$INSTDIR\\\\${marker}\\\"\n"
    "drellik_undriver_done:\n")

include(CPack)
cpack_add_component(program DISPLAY_NAME "Drellik" REQUIRED
    DESCRIPTION "The program, its command-line companion drellikctl and the Qt libraries they use.")
cpack_add_component(simulated_driver DISPLAY_NAME "Simulated display driver" DISABLED
    DESCRIPTION "A simulated workstation display driver, for trying Drellik without a workstation adapter. Its library goes into the system directory.")
