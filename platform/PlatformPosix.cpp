/* SPDX-License-Identifier: MIT */
/*
 * The display platform on POSIX systems.
 *
 * The display library is taken only from two fixed places: the display
 * library directory chosen when the program was built, then the directory
 * of the running executable. LD_LIBRARY_PATH, the current directory and
 * the loader's default paths are never searched, so nobody can plant a
 * library of that name where the program would pick it up.
 *
 * The file version travels inside the library as the package-metadata ELF
 * note and is read without loading the file. Current display settings and
 * the monitors' EDIDs come from the loaded library itself, since POSIX has
 * no such service.
 */
#include "DisplayPlatform.h"
#include "ElfPackageVersion.h"
#include "MonitorEdidReasons.h"
#include "VrelInterface.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#ifndef DRELLIK_DISPLAY_LIBRARY_DIR
#error "DRELLIK_DISPLAY_LIBRARY_DIR must name the display library directory"
#endif

namespace {

Vrel_Posix_DisplaySettings_Get_t settingsEntryPoint = nullptr;
Vrel_Posix_Monitor_Edid_Get_t edidEntryPoint = nullptr;

/* "tarnixvrelxx.dll" becomes "libtarnixvrelxx.so". */
std::string posixFileName(const std::string &windowsFileName)
{
    const std::string suffix = ".dll";
    std::string stem = windowsFileName;
    if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.resize(stem.size() - suffix.size());
    return "lib" + stem + ".so";
}

std::string executableDirectory()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    const std::string executable(path, std::size_t(length));
    const std::size_t slash = executable.rfind('/');
    return slash == std::string::npos ? std::string() : executable.substr(0, slash);
}

bool isRegularFile(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

/* The full path of the first existing library file, or empty. */
std::string locateLibrary(const char *windowsFileName)
{
    const std::string fileName = posixFileName(windowsFileName);
    for (const std::string &directory : {std::string(DRELLIK_DISPLAY_LIBRARY_DIR), executableDirectory()}) {
        if (directory.empty() || directory[0] != '/')
            continue;
        const std::string path = directory + "/" + fileName;
        if (isRegularFile(path))
            return path;
    }
    return std::string();
}

/* The library answers with its own codes, which only it can tell apart
 * (an unknown device, a failure injected by a test). */
std::string queryFailedReason(const std::string &deviceName, int32_t code)
{
    return "the system cannot give the EDID of " + deviceName + "'s monitor (code " + std::to_string(code) + ")";
}

} // namespace

namespace DisplayPlatform {

LibraryHandle loadLibrary(const char *windowsFileName)
{
    const std::string path = locateLibrary(windowsFileName);
    if (path.empty())
        return nullptr;
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) {
        settingsEntryPoint = reinterpret_cast<Vrel_Posix_DisplaySettings_Get_t>(
            dlsym(library, "Vrel_Posix_DisplaySettings_Get"));
        edidEntryPoint = reinterpret_cast<Vrel_Posix_Monitor_Edid_Get_t>(dlsym(library, "Vrel_Posix_Monitor_Edid_Get"));
    }
    return library;
}

void *findEntryPoint(LibraryHandle library, const char *name)
{
    return library ? dlsym(library, name) : nullptr;
}

FileVersion readFileVersion(const char *windowsFileName)
{
    FileVersion result;
    const std::string path = locateLibrary(windowsFileName);
    if (path.empty())
        return result;
    const ElfPackageVersion note = readElfPackageVersion(path.c_str());
    result.present = note.present;
    result.version = note.version;
    return result;
}

bool currentSettings(const char *deviceName, DisplaySettings &settings)
{
    settings = DisplaySettings();
    if (!settingsEntryPoint || !deviceName)
        return false;
    DisplaySettings answer;
    if (settingsEntryPoint(deviceName, &answer.width, &answer.height, &answer.bitsPerPixel, &answer.refreshRate) != 0)
        return false;
    settings = answer;
    return true;
}

bool monitorEdid(const char *deviceName, std::vector<uint8_t> &edid, std::string &why)
{
    edid.clear();
    why.clear();
    if (!deviceName) {
        why = noDeviceNamedReason();
        return false;
    }
    if (!edidEntryPoint) {
        why = noEdidReason(deviceName);
        return false;
    }
    /* Room for the largest EDID at once: one call, and a size beyond it is
     * refused rather than asked for again. */
    std::vector<uint8_t> buffer(kMaxEdidSize);
    int32_t size = 0;
    if (const int32_t result = edidEntryPoint(deviceName, buffer.data(), int32_t(buffer.size()), &size)) {
        why = queryFailedReason(deviceName, result);
        return false;
    }
    if (size <= 0) {
        why = noEdidReason(deviceName);
        return false;
    }
    if (std::size_t(size) > buffer.size()) {
        why = edidTooLargeReason(deviceName);
        return false;
    }
    buffer.resize(std::size_t(size));
    edid = std::move(buffer);
    return true;
}

} // namespace DisplayPlatform
