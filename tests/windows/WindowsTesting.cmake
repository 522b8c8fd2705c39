# SPDX-License-Identifier: MIT
# Testing the cross-built Windows binaries under Wine.
#
# Included by tests/CMakeLists.txt in a Windows build, before any test is
# defined: it builds GoogleTest for the target from Debian's sources, and
# registers GoogleTest programs as whole CTest tests that run in the Wine
# prefix the windows.prefix fixture prepares.

set(DRELLIK_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${DRELLIK_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every test that starts a Wine process needs the prefix.
function(drellik_windows_test_properties test)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED drellik_wine_prefix TIMEOUT 120)
endfunction()

# A host path as a program under Wine names it: Wine shows the host's root
# as drive Z:.
function(drellik_windows_path variable hostPath)
    set(${variable} "Z:${hostPath}" PARENT_SCOPE)
endfunction()

# Listing a program's tests means starting it under Wine at build time; a
# whole program is one CTest test here instead, which also keeps the Wine
# start-ups few. Arguments after the target are ignored.
function(gtest_discover_tests target)
    add_test(NAME windows.${target} COMMAND ${target})
    drellik_windows_test_properties(windows.${target})
endfunction()
