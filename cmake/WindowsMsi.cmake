# SPDX-License-Identifier: MIT
cmake_policy(VERSION 3.25)
# Run by CPack's External generator: makes <package file name>.msi with
# wixl (Debian's wixl package) from the files staged for the program
# component, the same files the NSIS installer and the ZIP carry.
#
# The package installs per machine, 64-bit, into Program Files\Drellik,
# adds a Start-menu shortcut and an Add/Remove Programs entry with the
# version, publisher and icon. Its upgrade code never changes: a newer
# version removes the older one it finds, and an older version refuses to
# install over a newer one. It carries the program component only, never
# the simulated driver: an MSI that holds no display library cannot
# replace or remove a maker's library in System32 on any machine.
#
# For a trial: cpack -G External [-R VERSION] writes only the MSI (and the
# symbols archive).

find_program(DRELLIK_WIXL wixl)
if(NOT DRELLIK_WIXL)
    message(FATAL_ERROR "wixl not found: install Debian's wixl package (scripts/install-deps.sh)")
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}/program")
# wixl finds no file by an absolute path: sources are named relative to the
# folder it runs in, this one.
set(top "${CPACK_TOPLEVEL_DIRECTORY}")
file(RELATIVE_PATH sourceRoot "${top}" "${root}")
if(NOT IS_DIRECTORY "${root}")
    message(FATAL_ERROR "nothing staged for the program component in ${root}")
endif()
# Windows Installer versions are up to three numbers; "1.01" is 1.1.
if(NOT CPACK_PACKAGE_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?$")
    message(FATAL_ERROR "the MSI needs a version of up to three numbers, not ${CPACK_PACKAGE_VERSION}")
endif()

# Identifiers from paths: letters, digits, "_" and ".", at most 72 characters.
function(drellik_msi_id variable prefix path)
    string(MAKE_C_IDENTIFIER "${path}" id)
    string(LENGTH "${prefix}${id}" length)
    if(length GREATER 72)
        string(SHA1 hash "${path}")
        string(SUBSTRING "${hash}" 0 16 hash)
        set(id "${hash}")
    endif()
    set(${variable} "${prefix}${id}" PARENT_SCOPE)
endfunction()

# One component per file, each with a GUID that stays the same from one
# version to the next, derived from the upgrade code and the file's path.
function(drellik_msi_component variable path)
    drellik_msi_id(fileId f_ "${path}")
    drellik_msi_id(componentId c_ "${path}")
    string(UUID guid NAMESPACE "${CPACK_DRELLIK_MSI_UPGRADE_CODE}" NAME "${path}" TYPE SHA1 UPPER)
    get_filename_component(name "${path}" NAME)
    set(xml "<Component Id=\"${componentId}\" Guid=\"${guid}\" Win64=\"yes\">\n")
    string(APPEND xml "  <File Id=\"${fileId}\" Name=\"${name}\" Source=\"${sourceRoot}/${path}\" KeyPath=\"yes\"/>\n")
    string(APPEND xml "</Component>\n")
    set(${variable} "${xml}" PARENT_SCOPE)
    set_property(GLOBAL APPEND PROPERTY drellik_msi_components "${componentId}")
endfunction()

# The Directory element for DIR (relative to the install folder, "" for
# the folder itself), with its files and subfolders.
function(drellik_msi_directory variable dir)
    set(xml "")
    if(dir STREQUAL "")
        file(GLOB entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
    else()
        file(GLOB entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/${dir}/*")
    endif()
    list(SORT entries)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${root}/${entry}")
            drellik_msi_directory(sub "${entry}")
            string(APPEND xml "${sub}")
        else()
            drellik_msi_component(component "${entry}")
            string(APPEND xml "${component}")
        endif()
    endforeach()
    if(NOT dir STREQUAL "")
        drellik_msi_id(dirId d_ "${dir}")
        get_filename_component(name "${dir}" NAME)
        string(REPLACE "\n" "\n  " xml "  ${xml}")
        string(REGEX REPLACE "  $" "" xml "${xml}")
        set(xml "<Directory Id=\"${dirId}\" Name=\"${name}\">\n${xml}</Directory>\n")
    endif()
    set(${variable} "${xml}" PARENT_SCOPE)
endfunction()

set_property(GLOBAL PROPERTY drellik_msi_components "")
drellik_msi_directory(installTree "")
string(REPLACE "\n" "\n          " installTree "          ${installTree}")
string(REGEX REPLACE " +$" "" installTree "${installTree}")
get_property(components GLOBAL PROPERTY drellik_msi_components)
# The Start-menu entry, a component of its own: wixl makes a shortcut
# inside a File element an advertised one, which Windows starts only
# through the installer's repair check. Such a component needs a registry
# value for its key path.
if(NOT "c_bin_drellik_exe" IN_LIST components)
    message(FATAL_ERROR "no bin/drellik.exe staged for the Start-menu entry")
endif()
list(APPEND components c_start_menu)
string(UUID startMenuGuid NAMESPACE "${CPACK_DRELLIK_MSI_UPGRADE_CODE}" NAME "start menu" TYPE SHA1 UPPER)
set(componentRefs "")
foreach(component IN LISTS components)
    string(APPEND componentRefs "      <ComponentRef Id=\"${component}\"/>\n")
endforeach()

set(vendor "${CPACK_PACKAGE_VENDOR}")
file(COPY_FILE "${CPACK_DRELLIK_ICON}" "${top}/drellik.ico")
set(wxs "${top}/${CPACK_PACKAGE_FILE_NAME}.wxs")
file(WRITE "${wxs}" "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"*\" Name=\"Drellik\" Language=\"1033\" Version=\"${CPACK_PACKAGE_VERSION}\"
           Manufacturer=\"${vendor}\" UpgradeCode=\"${CPACK_DRELLIK_MSI_UPGRADE_CODE}\">
    <Package InstallerVersion=\"500\" Compressed=\"yes\" InstallScope=\"perMachine\" Platform=\"x64\"
             Manufacturer=\"${vendor}\" Description=\"${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\"/>
    <Media Id=\"1\" Cabinet=\"drellik.cab\" EmbedCab=\"yes\"/>
    <MajorUpgrade DowngradeErrorMessage=\"A newer version of Drellik is already installed.\"/>

    <Icon Id=\"DrellikIcon\" SourceFile=\"drellik.ico\"/>
    <Property Id=\"ARPPRODUCTICON\" Value=\"DrellikIcon\"/>
    <Property Id=\"ARPURLINFOABOUT\" Value=\"${CPACK_DRELLIK_HOMEPAGE}\"/>
    <Property Id=\"ARPNOMODIFY\" Value=\"1\"/>

    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFiles64Folder\">
        <Directory Id=\"INSTALLDIR\" Name=\"${CPACK_PACKAGE_INSTALL_DIRECTORY}\">
${installTree}        </Directory>
      </Directory>
      <Directory Id=\"ProgramMenuFolder\">
        <Component Id=\"c_start_menu\" Guid=\"${startMenuGuid}\" Win64=\"yes\">
          <Shortcut Id=\"StartMenuDrellik\" Name=\"Drellik\" Target=\"[#f_bin_drellik_exe]\"
                    WorkingDirectory=\"d_bin\" Icon=\"DrellikIcon\"/>
          <RegistryValue Root=\"HKLM\" Key=\"Software\\Drellik\" Name=\"StartMenuShortcut\" Type=\"integer\" Value=\"1\"
                         KeyPath=\"yes\"/>
        </Component>
      </Directory>
    </Directory>

    <Feature Id=\"Program\" Title=\"Drellik\" Level=\"1\" Absent=\"disallow\">
${componentRefs}    </Feature>
  </Product>
</Wix>
")

set(msi "${top}/${CPACK_PACKAGE_FILE_NAME}.msi")
execute_process(COMMAND "${DRELLIK_WIXL}" -a x64 -o "${msi}" "${wxs}" WORKING_DIRECTORY "${top}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
# wixl warns that it knows no property "Platform", and marks the package
# 64-bit all the same; anything else it says is worth seeing.
string(REGEX REPLACE "[^\n]*no property named 'Platform'[^\n]*\n?" "" output "${output}")
string(STRIP "${output}" output)
if(failed)
    message(FATAL_ERROR "wixl failed on ${wxs}:\n${output}")
elseif(NOT output STREQUAL "")
    message(WARNING "wixl: ${output}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${msi}")
