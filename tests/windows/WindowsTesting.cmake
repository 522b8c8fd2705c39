# SPDX-License-Identifier: MIT
# Testing the cross-built Windows binaries under Wine.
#
# Included by tests/CMakeLists.txt in a Windows build, before any test is
# defined: it builds GoogleTest for the target from Debian's sources, and
# runs the tests in the Wine prefix the windows.prefix fixture prepares.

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
