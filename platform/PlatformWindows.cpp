/* SPDX-License-Identifier: MIT */
/*
 * The display platform on Windows.
 *
 * The display library is loaded from the system directory only, where the
 * driver installs it. A plain LoadLibraryA would also search the
 * application directory, the current directory and PATH, and anyone able
 * to write to one of them could have the program run their code in place
 * of the driver's. The version is read from that very file by its full
 * path, for the same reason: a bare name would be looked up along the same
 * search path and could report the version of a planted file.
 *
 * A monitor's EDID is the one the system keeps for the monitor device
 * (MonitorEdidWindows.h), never one the display library reports.
 */
#include "DisplayPlatform.h"
#include "MonitorEdidReasons.h"
#include "MonitorEdidWindows.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

/* The full path of a file in the system directory, or empty when the
 * directory cannot be named. */
std::string systemDirectoryPath(const char *fileName)
{
    char directory[MAX_PATH];
    const UINT length = GetSystemDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory)
        return std::string();
    std::string path(directory, length);
    if (path.back() != '\\')
        path += '\\';
    return path + fileName;
}

/* The fixed file version from a version-information block, 0 when the
 * block has no readable root entry. */
uint64_t fixedFileVersion(std::vector<char> &block)
{
    void *value = nullptr;
    UINT valueLength = 0;
    char root[] = "\\";
    if (!VerQueryValueA(block.data(), root, &value, &valueLength) || !value || valueLength < sizeof(VS_FIXEDFILEINFO))
        return 0;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, value, sizeof info);
    return (uint64_t(info.dwFileVersionMS) << 32) | uint64_t(info.dwFileVersionLS);
}

} // namespace

namespace DisplayPlatform {

LibraryHandle loadLibrary(const char *windowsFileName)
{
    if (!windowsFileName)
        return nullptr;
    return LoadLibraryExA(windowsFileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void *findEntryPoint(LibraryHandle library, const char *name)
{
    if (!library || !name)
        return nullptr;
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(library), name);
    /* Entry points travel as plain addresses through the platform layer;
     * on Windows code and data addresses share one representation. */
    void *entryPoint = nullptr;
    static_assert(sizeof entryPoint == sizeof address, "code and data addresses differ in size");
    std::memcpy(&entryPoint, &address, sizeof entryPoint);
    return entryPoint;
}

FileVersion readFileVersion(const char *windowsFileName)
{
    FileVersion result;
    if (!windowsFileName)
        return result;
    const std::string path = systemDirectoryPath(windowsFileName);
    if (path.empty())
        return result;

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0)
        return result;
    result.present = true;

    /* The block lives in a vector so that it is released on every path. */
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
        return result;
    result.version = fixedFileVersion(block);
    return result;
}

bool currentSettings(const char *deviceName, DisplaySettings &settings)
{
    settings = DisplaySettings();
    if (!deviceName)
        return false;
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmDriverExtra = 0;
    if (!EnumDisplaySettingsA(deviceName, ENUM_CURRENT_SETTINGS, &mode))
        return false;
    settings.width = int32_t(mode.dmPelsWidth);
    settings.height = int32_t(mode.dmPelsHeight);
    settings.bitsPerPixel = int32_t(mode.dmBitsPerPel);
    settings.refreshRate = int32_t(mode.dmDisplayFrequency);
    return true;
}

bool monitorEdid(const char *deviceName, std::vector<uint8_t> &edid, std::string &why)
{
    using MonitorEdidWindows::ValueRead;
    edid.clear();
    why.clear();
    if (!deviceName) {
        why = noDeviceNamedReason();
        return false;
    }
    MonitorEdidWindows::MonitorIds monitor;
    if (!MonitorEdidWindows::findMonitor(deviceName, monitor)) {
        why = noMonitorReason(deviceName);
        return false;
    }
    ValueRead read = MonitorEdidWindows::readThroughSetupApi(monitor.interfacePath, edid);
    if (read == ValueRead::Missing)
        read = MonitorEdidWindows::readThroughEnumKey(monitor.deviceId, edid);
    switch (read) {
    case ValueRead::Read:
        return true;
    case ValueRead::Missing:
        why = noEdidReason(deviceName);
        break;
    case ValueRead::NotBinary:
        why = edidNotBinaryReason(deviceName);
        break;
    case ValueRead::TooLarge:
        why = edidTooLargeReason(deviceName);
        break;
    }
    return false;
}

} // namespace DisplayPlatform
