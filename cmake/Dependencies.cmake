# SPDX-License-Identifier: MIT
# The libraries the project takes from the system, found once here for
# every folder. Cross-built, the header-only ones come from the build
# machine (HostHeaderLibrary.cmake).

if(CMAKE_CROSSCOMPILING)
    include(${CMAKE_CURRENT_LIST_DIR}/HostHeaderLibrary.cmake)
    drellik_host_header_library(nlohmann_json::nlohmann_json /usr/include/nlohmann)
    drellik_host_header_library(CLI11::CLI11 /usr/include/CLI)
else()
    find_package(nlohmann_json 3 REQUIRED)
    find_package(CLI11 REQUIRED)
endif()

if(NOT WIN32)
    find_package(PkgConfig REQUIRED)
endif()

# libdisplay-info, the EDID library, for every build as one target,
# Drellik::DisplayInfo. Its headers declare C functions without
# extern "C", so C++ includes them inside an extern "C" block. Found, in
# this order:
#  1. DRELLIK_DISPLAY_INFO_PREFIX (or the environment variable of that
#     name): a static build's prefix, as scripts/build-libdisplay-info.sh
#     makes;
#  2. pkg-config: Debian 13's libdisplay-info-dev;
#  3. scripts/build-libdisplay-info.sh, run here: Debian's source built
#     static, once, and cached, so that Debian 12 and the Windows builds
#     need no step of their own. The script needs bash, so a build on
#     Windows itself names the prefix.
set(DRELLIK_DISPLAY_INFO_VERSION 0.2)
set(DRELLIK_DISPLAY_INFO_PREFIX "$ENV{DRELLIK_DISPLAY_INFO_PREFIX}" CACHE PATH
    "libdisplay-info built static (scripts/build-libdisplay-info.sh); empty: the system's, else built by that script")

# The static library of PREFIX, with what it needs.
function(drellik_static_display_info prefix)
    foreach(candidate lib/libdisplay-info.a lib/${CMAKE_LIBRARY_ARCHITECTURE}/libdisplay-info.a)
        if(EXISTS "${prefix}/${candidate}")
            set(library "${prefix}/${candidate}")
            break()
        endif()
    endforeach()
    if(NOT library OR NOT EXISTS "${prefix}/include/libdisplay-info/info.h")
        message(FATAL_ERROR "libdisplay-info: no static build in ${prefix} (scripts/build-libdisplay-info.sh makes one)")
    endif()
    set_target_properties(Drellik::DisplayInfo PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
        INTERFACE_LINK_LIBRARIES "${library};$<$<NOT:$<PLATFORM_ID:Windows>>:m>")
    message(STATUS "libdisplay-info: ${library}")
endfunction()

# Builds the library, or takes it from the cache, and prints its prefix.
function(drellik_build_display_info out)
    set(script "${CMAKE_CURRENT_LIST_DIR}/../scripts/build-libdisplay-info.sh")
    set(arguments "")
    if(WIN32)
        set(arguments --windows)
    endif()
    # A change to the build (version, options, patches) takes effect at the
    # next build.
    file(GLOB patches "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/libdisplay-info-patches/*.patch")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${script}" "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/build-support.sh" ${patches})
    execute_process(COMMAND bash "${script}" ${arguments}
                    OUTPUT_VARIABLE output RESULT_VARIABLE result)
    string(STRIP "${output}" output)
    string(REGEX REPLACE ".*\n" "" prefix "${output}")
    if(NOT result EQUAL 0 OR NOT prefix)
        message(FATAL_ERROR "libdisplay-info: scripts/build-libdisplay-info.sh ${arguments} failed")
    endif()
    set(${out} "${prefix}" PARENT_SCOPE)
endfunction()

add_library(Drellik::DisplayInfo INTERFACE IMPORTED GLOBAL)
if(DRELLIK_DISPLAY_INFO_PREFIX)
    drellik_static_display_info("${DRELLIK_DISPLAY_INFO_PREFIX}")
else()
    if(PKG_CONFIG_FOUND AND NOT CMAKE_CROSSCOMPILING)
        pkg_check_modules(DISPLAY_INFO QUIET IMPORTED_TARGET libdisplay-info>=${DRELLIK_DISPLAY_INFO_VERSION})
    endif()
    if(DISPLAY_INFO_FOUND)
        target_link_libraries(Drellik::DisplayInfo INTERFACE PkgConfig::DISPLAY_INFO)
        message(STATUS "libdisplay-info ${DISPLAY_INFO_VERSION}, as pkg-config finds it: ${DISPLAY_INFO_LINK_LIBRARIES}")
    elseif(CMAKE_HOST_UNIX AND (NOT CMAKE_CROSSCOMPILING OR WIN32))
        drellik_build_display_info(prefix)
        drellik_static_display_info("${prefix}")
    else()
        message(FATAL_ERROR "libdisplay-info ${DRELLIK_DISPLAY_INFO_VERSION} or later is needed: "
                "-DDRELLIK_DISPLAY_INFO_PREFIX=<a static build for this system> "
                "(scripts/build-libdisplay-info.sh [--windows] makes one on Debian)")
    endif()
endif()
