# SPDX-License-Identifier: MIT
# The Windows installer (NSIS), a ZIP of the same files, and an MSI of the
# program alone for managed deployment:
#
#   cpack -G "NSIS;ZIP;External"  ->  drellik-<version>-win64.exe, .zip, .msi
#                                     and drellik-<version>-win64-symbols.zip
#
# The program component holds drellik.exe and drellikctl.exe in bin\ with
# the Qt DLLs, plugins and run-time they need. The simulated driver is an
# optional component, off by default: on a workstation the maker's driver
# provides the display library. When chosen, its DLL goes where a driver
# installs it and the only place the program loads it from, the system
# directory; the installer never replaces a display library it finds there,
# and the uninstaller removes only the one it installed. The MSI never
# carries it (cmake/WindowsMsi.cmake), so that no deployment tool can ever
# replace or remove a maker's library.
#
# Every package carries stripped binaries; their debug information goes
# into the symbols archive (cmake/WindowsStripPackage.cmake).

if(TARGET drellik AND COMMAND drellik_install_windows_runtime)
    drellik_install_windows_runtime(DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt COMPONENT program)

set(DRELLIK_SIMULATED_DRIVER_DIR simulated-driver)
install(TARGETS tarnixvrelxx LIBRARY DESTINATION ${DRELLIK_SIMULATED_DRIVER_DIR} COMPONENT simulated_driver)
install(TARGETS tarnix-vrelsim RUNTIME DESTINATION ${DRELLIK_SIMULATED_DRIVER_DIR} COMPONENT simulated_driver)

set(CPACK_GENERATOR "NSIS;ZIP;External")
set(CPACK_PACKAGE_NAME drellik)
set(CPACK_PACKAGE_VENDOR "The Drellik developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME "drellik-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Drellik")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Drellik")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# CPack's own stripping would reach only the project's targets, not the Qt
# and MinGW DLLs, and would throw the debug information away; the script
# strips every binary staged for any package and keeps that information.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/WindowsStripPackage.cmake")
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

# The MSI, made with wixl from the program component's staged files.
set(CPACK_EXTERNAL_REQUESTED_VERSIONS "1.0")
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/WindowsMsi.cmake")
# Fixed for every version: what lets a newer MSI find and replace an older one.
set(CPACK_DRELLIK_MSI_UPGRADE_CODE "8B1DE08A-AC9A-4E64-A894-90A62EE3D890")
set(CPACK_DRELLIK_ICON "${PROJECT_SOURCE_DIR}/resources/WindowIcon.ico")
set(CPACK_DRELLIK_HOMEPAGE "${DRELLIK_HOMEPAGE}")

include(CPack)
cpack_add_component(program DISPLAY_NAME "Drellik" REQUIRED
    DESCRIPTION "The program, its command-line companion drellikctl and the Qt libraries they use.")
cpack_add_component(simulated_driver DISPLAY_NAME "Simulated display driver" DISABLED
    DESCRIPTION "A simulated workstation display driver, for trying Drellik without a workstation adapter. Its library goes into the system directory.")
