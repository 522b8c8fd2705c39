# SPDX-License-Identifier: MIT
# drellik_add_version_resource(TARGET VERSION a.b.c.d DESCRIPTION text
#                              [PRODUCT text] [TEXT_VERSION text]
#                              [INTERNAL_NAME name] [ORIGINAL_FILENAME name]
#                              [ICON file.ico])
#
# Gives a Windows executable or DLL a VERSIONINFO resource whose fixed file
# version is VERSION (four numbers, each 0 to 65535; missing ones are 0, and
# "1.01" is 1,1,0,0). That fixed version is what GetFileVersionInfoA and
# VerQueryValueA report. The version strings are TEXT_VERSION, or else the
# four numbers; the names default to the target's file name. With ICON the
# file's first icon, the one the shell shows for it, is that icon.

set(DRELLIK_VERSION_RESOURCE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/VersionInfo.rc.in)

function(drellik_add_version_resource target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG ""
        "VERSION;DESCRIPTION;PRODUCT;TEXT_VERSION;INTERNAL_NAME;ORIGINAL_FILENAME;ICON" "")
    if(NOT ARG_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
        message(FATAL_ERROR "drellik_add_version_resource: ${target}: VERSION must be up to four numbers")
    endif()
    string(REPLACE "." ";" parts "${ARG_VERSION}")
    list(LENGTH parts count)
    while(count LESS 4)
        list(APPEND parts 0)
        math(EXPR count "${count} + 1")
    endwhile()
    foreach(part IN LISTS parts)
        if(part GREATER 65535)
            message(FATAL_ERROR "drellik_add_version_resource: ${target}: ${ARG_VERSION} has a number above 65535")
        endif()
    endforeach()
    list(JOIN parts "." DRELLIK_RC_VERSION)
    if(DEFINED ARG_TEXT_VERSION)
        set(DRELLIK_RC_VERSION "${ARG_TEXT_VERSION}")
    endif()
    # The fixed version without leading zeros, which the resource compiler
    # would read as octal.
    list(TRANSFORM parts REPLACE "^0+([0-9])" "\\1")
    list(JOIN parts "," DRELLIK_RC_VERSION_COMMAS)

    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(DRELLIK_RC_FILETYPE VFT_APP)
        set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
    else()
        set(DRELLIK_RC_FILETYPE VFT_DLL)
        set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
    endif()
    get_target_property(outputName ${target} OUTPUT_NAME)
    if(NOT outputName)
        set(outputName ${target})
    endif()
    set(DRELLIK_RC_ORIGINAL_FILENAME "${outputName}${suffix}")
    if(DEFINED ARG_ORIGINAL_FILENAME)
        set(DRELLIK_RC_ORIGINAL_FILENAME "${ARG_ORIGINAL_FILENAME}")
    endif()
    set(DRELLIK_RC_INTERNAL_NAME "${DRELLIK_RC_ORIGINAL_FILENAME}")
    if(DEFINED ARG_INTERNAL_NAME)
        set(DRELLIK_RC_INTERNAL_NAME "${ARG_INTERNAL_NAME}")
    endif()
    set(DRELLIK_RC_DESCRIPTION "${ARG_DESCRIPTION}")
    set(DRELLIK_RC_PRODUCT "${ARG_PRODUCT}")
    if(NOT DRELLIK_RC_PRODUCT)
        set(DRELLIK_RC_PRODUCT "${ARG_DESCRIPTION}")
    endif()

    set(DRELLIK_RC_ICON "")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    if(ARG_ICON)
        cmake_path(ABSOLUTE_PATH ARG_ICON)
        set(DRELLIK_RC_ICON "IDI_ICON1 ICON \"${ARG_ICON}\"")
        set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ARG_ICON})
    endif()
    configure_file(${DRELLIK_VERSION_RESOURCE_TEMPLATE} ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()

# drellik_add_program_resources(TARGET)
#
# The drellik program file's resources: the window icon and the program's
# version information, from the project's version. The Windows tests give
# them to a probe without Qt, so they live here rather than in app/.
function(drellik_add_program_resources target)
    drellik_add_version_resource(${target}
        VERSION ${PROJECT_VERSION}
        TEXT_VERSION ${PROJECT_VERSION}
        DESCRIPTION "Drellik: mode timing overrides for workstation displays"
        PRODUCT "Drellik"
        INTERNAL_NAME drellik
        ORIGINAL_FILENAME drellik.exe
        ICON ${PROJECT_SOURCE_DIR}/resources/WindowIcon.ico)
endfunction()
