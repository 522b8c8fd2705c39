# SPDX-License-Identifier: MIT
# drellik_host_header_library(TARGET HEADER_DIRECTORY)
#
# A header-only library of the build machine, for a cross build: TARGET is
# an interface target whose include directory holds nothing but a link to
# HEADER_DIRECTORY, so that no other header of the build machine can come
# before the target system's own. Used for nlohmann-json in the Windows
# build (Debian's /usr/include/nlohmann).

function(drellik_host_header_library target directory)
    if(NOT IS_DIRECTORY "${directory}")
        message(FATAL_ERROR "${target}: ${directory} is missing (scripts/install-deps.sh installs it)")
    endif()
    get_filename_component(name "${directory}" NAME)
    set(root "${CMAKE_BINARY_DIR}/host-headers/${name}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${directory}" "${root}/${name}" SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${root}")
endfunction()
