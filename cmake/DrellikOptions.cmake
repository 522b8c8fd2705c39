# SPDX-License-Identifier: MIT
# Build switches and the settings every target of the project shares.

set(DRELLIK_QT_MAJOR_VERSION 6 CACHE STRING "Qt major version to build the user interface with (6 or 5)")
set_property(CACHE DRELLIK_QT_MAJOR_VERSION PROPERTY STRINGS 6 5)
option(DRELLIK_BUILD_GUI "Build the Qt user interface and the drellik program" ON)
option(DRELLIK_BUILD_TESTS "Build the test suite" ON)
option(DRELLIK_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)
option(DRELLIK_BUILD_BENCHMARKS "Build the benchmarks" OFF)
# Off by default so that a user's or a packager's newer compiler or Qt, with
# warnings of its own, never stops a build; the project's test scripts turn
# it on.
option(DRELLIK_WARNINGS_AS_ERRORS "Treat compiler warnings in the project's own targets as errors" OFF)
option(DRELLIK_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# The one place, besides the executable's own directory, where the program
# looks for the display library. An absolute path fixed at build time.
set(DRELLIK_DISPLAY_LIBRARY_DIR "${CMAKE_INSTALL_FULL_LIBDIR}/tarnix"
    CACHE PATH "Directory the program loads the display library from")

if(DRELLIK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# A fuzzing build instruments every target for coverage and memory errors;
# only the fuzzers themselves link libFuzzer's main (fuzz/CMakeLists.txt).
if(DRELLIK_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "DRELLIK_BUILD_FUZZERS needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings, and with DRELLIK_WARNINGS_AS_ERRORS errors, for the project's
# own targets only, so a newer compiler's opinion of a system header cannot
# break the build. Each target links this PRIVATE, so the flags never pass
# on to a target that links it.
add_library(drellik_warnings INTERFACE)
if(MSVC)
    target_compile_options(drellik_warnings INTERFACE /W4)
else()
    target_compile_options(drellik_warnings INTERFACE -Wall -Wextra -Wpedantic
                           $<$<BOOL:${DRELLIK_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

# Qt's code generators, for a folder whose targets use Qt; each such folder
# calls this first. Turned on for every target, they would give the Qt-free
# ones an include folder of generated files, and so compile commands that
# differ from those of a build without Qt (the Windows build of the Qt-free
# part): the compiler cache could not share their objects.
macro(drellik_qt_folder)
    set(CMAKE_AUTOMOC ON)
    set(CMAKE_AUTOUIC ON)
    set(CMAKE_AUTORCC ON)
endmacro()

if(DRELLIK_BUILD_GUI)
    if(DRELLIK_QT_MAJOR_VERSION STREQUAL "6")
        find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets Test)
    elseif(DRELLIK_QT_MAJOR_VERSION STREQUAL "5")
        find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets Test)
    else()
        message(FATAL_ERROR "DRELLIK_QT_MAJOR_VERSION must be 6 or 5")
    endif()
    set(DRELLIK_QT Qt${DRELLIK_QT_MAJOR_VERSION})
    # The pictures are small, and a Qt built for another system (Windows,
    # cross-built here) may lack the zstd that the host's rcc would use.
    if(DRELLIK_QT_MAJOR_VERSION STREQUAL "6")
        set(CMAKE_AUTORCC_OPTIONS --no-zstd)
    endif()
endif()

if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsRuntime.cmake)
endif()
