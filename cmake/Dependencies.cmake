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

# libdisplay-info decodes monitors' EDIDs.
if(NOT WIN32)
    pkg_check_modules(DISPLAY_INFO REQUIRED IMPORTED_TARGET GLOBAL libdisplay-info)
    add_library(Drellik::DisplayInfo ALIAS PkgConfig::DISPLAY_INFO)
endif()
