# SPDX-License-Identifier: MIT
# Installation and the Debian package.
#
# An installed Drellik loads the display library from one directory fixed at
# build time, DRELLIK_DISPLAY_LIBRARY_DIR, or from beside its executable. The
# simulated driver is installed into exactly that directory, so an installed
# program finds it there and needs nothing of the build tree. The directory
# is installed relative to the prefix when it lies under it, so DESTDIR
# staging and CPack see the same tree as a real install.

set(DRELLIK_APP_ID "example.drellik.Drellik")
set(DRELLIK_HOMEPAGE "https://drellik.example/")
set(DRELLIK_PACKAGE_CONTACT "Drellik Packaging Team <packaging@drellik.example>")
# The day PROJECT_VERSION was released: in the metainfo, changelog and man pages.
set(DRELLIK_RELEASE_DATE "2026-12-15")

set(DRELLIK_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(DRELLIK_PACKAGING_BINARY_DIR "${PROJECT_BINARY_DIR}/packaging")

# The umask of whoever installs must not leak into the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(TARGET drellik)
    install(TARGETS drellik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
endif()
# The console companion, on every system.
install(TARGETS drellikctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake)
    return()
endif()

# drellik_gzip(<input> <output>): compressed reproducibly (no name, no time),
# as Debian wants man pages and changelogs.
function(drellik_gzip input output)
    execute_process(COMMAND gzip -9 -n -c "${input}" OUTPUT_FILE "${output}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip of ${input} failed")
    endif()
endfunction()

if(UNIX AND NOT APPLE)
    cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${DRELLIK_DISPLAY_LIBRARY_DIR}" NORMALIZE driver_under_prefix)
    if(driver_under_prefix)
        file(RELATIVE_PATH driver_destination "${CMAKE_INSTALL_PREFIX}" "${DRELLIK_DISPLAY_LIBRARY_DIR}")
        file(RELATIVE_PATH command_link "${CMAKE_INSTALL_FULL_BINDIR}" "${DRELLIK_DISPLAY_LIBRARY_DIR}/tarnix-vrelsim")
    else()
        set(driver_destination "${DRELLIK_DISPLAY_LIBRARY_DIR}")
        set(command_link "${DRELLIK_DISPLAY_LIBRARY_DIR}/tarnix-vrelsim")
    endif()

    # dlopen needs no execute bit; Debian wants shared objects without one.
    install(TARGETS tarnixvrelxx LIBRARY DESTINATION "${driver_destination}"
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    # The command belongs with the driver it inspects, and is reached from
    # PATH through a link, so users can type it.
    install(TARGETS tarnix-vrelsim RUNTIME DESTINATION "${driver_destination}")
    file(MAKE_DIRECTORY "${DRELLIK_PACKAGING_BINARY_DIR}")
    file(CREATE_LINK "${command_link}" "${DRELLIK_PACKAGING_BINARY_DIR}/tarnix-vrelsim" SYMBOLIC)
    install(FILES "${DRELLIK_PACKAGING_BINARY_DIR}/tarnix-vrelsim" DESTINATION ${CMAKE_INSTALL_BINDIR})

    # Desktop integration, for a build with the program.
    if(TARGET drellik)
        install(FILES "${DRELLIK_PACKAGING_DIR}/${DRELLIK_APP_ID}.desktop"
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        configure_file("${DRELLIK_PACKAGING_DIR}/${DRELLIK_APP_ID}.metainfo.xml.in"
                       "${DRELLIK_PACKAGING_BINARY_DIR}/${DRELLIK_APP_ID}.metainfo.xml" @ONLY)
        install(FILES "${DRELLIK_PACKAGING_BINARY_DIR}/${DRELLIK_APP_ID}.metainfo.xml"
                DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
        install(DIRECTORY "${DRELLIK_PACKAGING_DIR}/icons/hicolor" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    endif()

    # Manual pages, the licence and the changelog.
    execute_process(COMMAND date -u -R -d "${DRELLIK_RELEASE_DATE}"
                    OUTPUT_VARIABLE DRELLIK_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Cannot turn the release date ${DRELLIK_RELEASE_DATE} into a changelog date")
    endif()
    foreach(page drellik.1 drellikctl.1 tarnix-vrelsim.1)
        configure_file("${DRELLIK_PACKAGING_DIR}/${page}.in" "${DRELLIK_PACKAGING_BINARY_DIR}/${page}" @ONLY)
        drellik_gzip("${DRELLIK_PACKAGING_BINARY_DIR}/${page}" "${DRELLIK_PACKAGING_BINARY_DIR}/${page}.gz")
        install(FILES "${DRELLIK_PACKAGING_BINARY_DIR}/${page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
    configure_file("${DRELLIK_PACKAGING_DIR}/copyright.in" "${DRELLIK_PACKAGING_BINARY_DIR}/copyright" @ONLY)
    configure_file("${DRELLIK_PACKAGING_DIR}/changelog.in" "${DRELLIK_PACKAGING_BINARY_DIR}/changelog" @ONLY)
    drellik_gzip("${DRELLIK_PACKAGING_BINARY_DIR}/changelog" "${DRELLIK_PACKAGING_BINARY_DIR}/changelog.gz")
    # Named for the package, not CMAKE_INSTALL_DOCDIR, which takes the
    # project's capitalised name.
    install(FILES "${DRELLIK_PACKAGING_BINARY_DIR}/copyright" "${DRELLIK_PACKAGING_BINARY_DIR}/changelog.gz"
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/drellik)

    # The Debian package: cpack -G DEB in a build configured with
    # -DCMAKE_INSTALL_PREFIX=/usr. It is staged with DESTDIR under the
    # configured prefix, the one the program's library directory was
    # fixed for.
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME drellik)
    set(CPACK_PACKAGE_VENDOR "The Drellik developers")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
    set(CPACK_PACKAGE_CONTACT "${DRELLIK_PACKAGE_CONTACT}")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
    set(CPACK_PACKAGE_DESCRIPTION
        "Drellik shows every active display of a workstation graphics adapter\n"
        "(adapter, monitor, current mode and detailed timing) and manages the\n"
        "display driver's list of mode timing overrides: custom modes given by\n"
        "resolution, refresh rate and timing standard (GTF, CVT, DMT) or as a\n"
        "complete detailed timing.\n"
        ".\n"
        "The package includes a simulated display driver and its tarnix-vrelsim\n"
        "command, so the program can be tried without a workstation adapter.")
    string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
    set(CPACK_SET_DESTDIR ON)
    set(CPACK_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(CPACK_STRIP_FILES ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION x11)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DRELLIK_HOMEPAGE}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The forms are drawn in Wine's Tahoma, their labels only as wide as it needs.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    include(CPack)
endif()
