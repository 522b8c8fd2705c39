# SPDX-License-Identifier: MIT
cmake_policy(VERSION 3.25)
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the files staged for a Windows
# package, before the package is made: every .exe and .dll loses its debug
# information and symbol table, which a workstation never uses and which
# made up most of the packages' size. The debug information is kept, file
# for file, in <package file name>-symbols.zip beside the packages, in the
# installed layout (bin\drellik.exe.debug for bin\drellik.exe); each binary
# names its file (a .gnu_debuglink), so a debugger given the folder finds
# it for a crash dump of the shipped program.
#
# Every generator stages the same files, so each run writes the same
# archive; whichever ran last leaves it.

# CPack passes on the toolchain's objcopy, MinGW-w64's.
if(NOT CPACK_OBJCOPY_EXECUTABLE)
    message(FATAL_ERROR "CPACK_OBJCOPY_EXECUTABLE is not set: no objcopy for the Windows binaries")
endif()

set(staging "${CPACK_TEMPORARY_DIRECTORY}")
set(symbols "${CPACK_TOPLEVEL_DIRECTORY}/symbols")
file(REMOVE_RECURSE "${symbols}")

# A component-wise generator stages each component in a folder of its own;
# the symbols archive has the installed layout without it.
function(drellik_installed_path variable path)
    string(REGEX MATCH "^[^/]+" first "${path}")
    if(first IN_LIST CPACK_COMPONENTS_ALL AND IS_DIRECTORY "${staging}/${first}")
        string(LENGTH "${first}/" length)
        string(SUBSTRING "${path}" ${length} -1 path)
    endif()
    set(${variable} "${path}" PARENT_SCOPE)
endfunction()

function(drellik_run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed: ${error}")
    endif()
endfunction()

file(GLOB_RECURSE binaries LIST_DIRECTORIES false RELATIVE "${staging}" "${staging}/*.exe" "${staging}/*.dll")
foreach(binary IN LISTS binaries)
    drellik_installed_path(installed "${binary}")
    set(debug "${symbols}/${installed}.debug")
    get_filename_component(debugDir "${debug}" DIRECTORY)
    file(MAKE_DIRECTORY "${debugDir}")
    drellik_run("${CPACK_OBJCOPY_EXECUTABLE}" --only-keep-debug "${staging}/${binary}" "${debug}")
    drellik_run("${CPACK_OBJCOPY_EXECUTABLE}" --strip-all "--add-gnu-debuglink=${debug}" "${staging}/${binary}")
endforeach()

# Written aside and renamed, so that a package made at the same time from
# another staging folder never sees half an archive.
set(archive "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-symbols.zip")
file(GLOB_RECURSE debugFiles LIST_DIRECTORIES false RELATIVE "${symbols}" "${symbols}/*.debug")
list(SORT debugFiles)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${archive}.${CPACK_GENERATOR}.part" --format=zip -- ${debugFiles}
                WORKING_DIRECTORY "${symbols}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not write ${archive}")
endif()
file(RENAME "${archive}.${CPACK_GENERATOR}.part" "${archive}")
