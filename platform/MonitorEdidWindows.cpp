/* SPDX-License-Identifier: MIT */
#include "MonitorEdidWindows.h"

#include "DisplayPlatform.h"

#include <windows.h>

#include <setupapi.h>

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace MonitorEdidWindows {

namespace {

/* The monitor device interface class, written out so that no GUID
 * library or initguid.h is needed for one value. */
const GUID kMonitorInterfaceClass = {0xe6f07b5f, 0xee97, 0x4a90, {0xb0, 0x76, 0x33, 0xf5, 0x7b, 0xf4, 0xea, 0xa7}};

const wchar_t *const kEnumDisplayKey = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY";

/* Bounds on what the system lists, so that a broken registry cannot keep
 * the program walking: monitors on one display device, monitor
 * interfaces, instances of one model, and the length of a key name (the
 * registry's own limit). */
constexpr DWORD kMaxMonitorsPerDevice = 16;
constexpr DWORD kMaxInterfaces = 1024;
constexpr DWORD kMaxInstancesPerModel = 1024;
constexpr DWORD kMaxKeyNameLength = 256;
/* A SetupAPI interface detail holds a path of at most 32767 characters. */
constexpr DWORD kMaxInterfaceDetailSize = 32768 * sizeof(wchar_t) + sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using OwnedKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct DeviceSetCloser {
    void operator()(HDEVINFO set) const { SetupDiDestroyDeviceInfoList(set); }
};
using OwnedDeviceSet = std::unique_ptr<std::remove_pointer_t<HDEVINFO>, DeviceSetCloser>;

/* Device names come from the driver's records in the system's code page,
 * as EnumDisplaySettingsA takes them for the current settings. */
std::wstring wideText(const std::string &text)
{
    if (text.empty() || text.size() > kMaxKeyNameLength)
        return std::wstring();
    wchar_t wide[kMaxKeyNameLength + 1];
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide, int(kMaxKeyNameLength));
    return length > 0 ? std::wstring(wide, std::size_t(length)) : std::wstring();
}

/* The name field of a DISPLAY_DEVICEW, which the system need not end. */
std::wstring fieldText(const wchar_t *field, std::size_t room)
{
    std::size_t length = 0;
    while (length < room && field[length] != L'\0')
        ++length;
    return std::wstring(field, length);
}

/* The index of the monitor the device drives now: the first active one,
 * else the first listed; -1 when none is listed. */
int chooseMonitor(const std::wstring &device)
{
    int chosen = -1;
    for (DWORD index = 0; index < kMaxMonitorsPerDevice; ++index) {
        DISPLAY_DEVICEW monitor{};
        monitor.cb = sizeof monitor;
        if (!EnumDisplayDevicesW(device.c_str(), index, &monitor, 0))
            break;
        if (monitor.StateFlags & DISPLAY_DEVICE_ACTIVE)
            return int(index);
        if (chosen < 0)
            chosen = int(index);
    }
    return chosen;
}

/* The DeviceID of the monitor at index: its interface path when asked for
 * with EDD_GET_DEVICE_INTERFACE_NAME, its device ID without. */
std::wstring monitorDeviceId(const std::wstring &device, int index, DWORD flags)
{
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof monitor;
    if (!EnumDisplayDevicesW(device.c_str(), DWORD(index), &monitor, flags))
        return std::wstring();
    return fieldText(monitor.DeviceID, sizeof monitor.DeviceID / sizeof monitor.DeviceID[0]);
}

ValueRead readEdidValue(HKEY key, std::vector<uint8_t> &edid)
{
    std::vector<uint8_t> buffer(DisplayPlatform::kMaxEdidSize);
    DWORD type = REG_NONE;
    DWORD size = DWORD(buffer.size());
    const LONG status = RegQueryValueExW(key, L"EDID", nullptr, &type, buffer.data(), &size);
    if (status == ERROR_MORE_DATA)
        return ValueRead::TooLarge;
    if (status != ERROR_SUCCESS || size == 0)
        return ValueRead::Missing;
    if (type != REG_BINARY)
        return ValueRead::NotBinary;
    if (size > buffer.size())
        return ValueRead::TooLarge;
    buffer.resize(size);
    edid = std::move(buffer);
    return ValueRead::Read;
}

bool sameText(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

/* The device an interface of the set belongs to, and the interface's
 * path. */
bool deviceOfInterface(HDEVINFO set, SP_DEVICE_INTERFACE_DATA &interfaceData, SP_DEVINFO_DATA &device,
                       std::wstring &path)
{
    DWORD needed = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &needed, nullptr);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) || needed > kMaxInterfaceDetailSize)
        return false;
    /* DWORDs, for the alignment the detail's cbSize needs. */
    std::vector<DWORD> block((needed + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto *detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W *>(block.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, needed, nullptr, &device))
        return false;
    const std::size_t room = (needed - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(wchar_t);
    path = fieldText(detail->DevicePath, room);
    return true;
}

/* The device of the monitor interface with that path. Wine does not open
 * an interface by its path (SetupDiOpenDeviceInterfaceW fails there), so
 * without it the set's present monitor interfaces are compared with the
 * path, which Windows does not keep in one letter case. */
bool findInterfaceDevice(HDEVINFO set, const std::wstring &interfacePath, SP_DEVINFO_DATA &device)
{
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    std::wstring path;
    if (SetupDiOpenDeviceInterfaceW(set, interfacePath.c_str(), 0, &interfaceData))
        return deviceOfInterface(set, interfaceData, device, path);
    for (DWORD index = 0; index < kMaxInterfaces; ++index) {
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kMonitorInterfaceClass, index, &interfaceData))
            return false;
        if (deviceOfInterface(set, interfaceData, device, path) && sameText(path, interfacePath))
            return true;
    }
    return false;
}

OwnedKey openKey(HKEY parent, const std::wstring &path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return OwnedKey();
    return OwnedKey(key);
}

/* A REG_SZ value of a key, or empty. */
std::wstring textValue(HKEY key, const wchar_t *name)
{
    wchar_t text[kMaxKeyNameLength + 1] = {};
    DWORD type = REG_NONE;
    DWORD size = DWORD(kMaxKeyNameLength * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(text), &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return std::wstring();
    return fieldText(text, size / sizeof(wchar_t));
}

/* "MONITOR\<model>\<driver key>", the driver key being "{class}\NNNN". */
bool splitDeviceId(const std::wstring &deviceId, std::wstring &model, std::wstring &driverKey)
{
    const std::size_t first = deviceId.find(L'\\');
    if (first == std::wstring::npos || !sameText(deviceId.substr(0, first), L"MONITOR"))
        return false;
    const std::size_t second = deviceId.find(L'\\', first + 1);
    if (second == std::wstring::npos)
        return false;
    model = deviceId.substr(first + 1, second - first - 1);
    driverKey = deviceId.substr(second + 1);
    return !model.empty() && model.size() <= kMaxKeyNameLength && !driverKey.empty()
        && driverKey.size() <= kMaxKeyNameLength;
}

} // namespace

bool findMonitor(const std::string &deviceName, MonitorIds &ids)
{
    ids = MonitorIds();
    const std::wstring device = wideText(deviceName);
    if (device.empty())
        return false;
    const int index = chooseMonitor(device);
    if (index < 0)
        return false;
    ids.interfacePath = monitorDeviceId(device, index, EDD_GET_DEVICE_INTERFACE_NAME);
    ids.deviceId = monitorDeviceId(device, index, 0);
    return !ids.interfacePath.empty() || !ids.deviceId.empty();
}

ValueRead readThroughSetupApi(const std::wstring &interfacePath, std::vector<uint8_t> &edid)
{
    if (interfacePath.empty())
        return ValueRead::Missing;
    const HDEVINFO set = SetupDiGetClassDevsW(&kMonitorInterfaceClass, nullptr, nullptr,
                                              DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return ValueRead::Missing;
    const OwnedDeviceSet ownedSet(set);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!findInterfaceDevice(set, interfacePath, device))
        return ValueRead::Missing;
    const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE || key == nullptr)
        return ValueRead::Missing;
    const OwnedKey ownedKey(key);
    return readEdidValue(key, edid);
}

ValueRead readThroughEnumKey(const std::wstring &deviceId, std::vector<uint8_t> &edid)
{
    std::wstring model;
    std::wstring driverKey;
    if (!splitDeviceId(deviceId, model, driverKey))
        return ValueRead::Missing;
    const OwnedKey modelKey = openKey(HKEY_LOCAL_MACHINE, std::wstring(kEnumDisplayKey) + L"\\" + model);
    if (!modelKey)
        return ValueRead::Missing;
    for (DWORD index = 0; index < kMaxInstancesPerModel; ++index) {
        wchar_t name[kMaxKeyNameLength + 1];
        DWORD length = kMaxKeyNameLength + 1;
        const LONG status = RegEnumKeyExW(modelKey.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            continue;
        const OwnedKey instance = openKey(modelKey.get(), std::wstring(name, length));
        if (!instance || !sameText(textValue(instance.get(), L"Driver"), driverKey))
            continue;
        const OwnedKey parameters = openKey(instance.get(), L"Device Parameters");
        return parameters ? readEdidValue(parameters.get(), edid) : ValueRead::Missing;
    }
    return ValueRead::Missing;
}

} // namespace MonitorEdidWindows
