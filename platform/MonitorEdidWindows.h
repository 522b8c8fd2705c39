/* SPDX-License-Identifier: MIT */
/*
 * Where Windows keeps a monitor's EDID: the "EDID" value of the monitor
 * device's hardware key (Enum\DISPLAY\<model>\<instance>\Device
 * Parameters), written by the system from what the monitor sent. It is
 * reached through SetupAPI from the monitor's device interface path, and
 * through the registry path itself from the monitor's device ID when
 * SetupAPI finds nothing. Both ways are open here so that the tests can
 * take each on its own.
 *
 * Windows only; DisplayPlatform::monitorEdid is what the program calls.
 */
#ifndef DRELLIK_MONITOREDIDWINDOWS_H
#define DRELLIK_MONITOREDIDWINDOWS_H

#include <cstdint>
#include <string>
#include <vector>

namespace MonitorEdidWindows {

/* A monitor attached to a display device, by both of its names. */
struct MonitorIds {
    /* \\?\DISPLAY#<model>#<instance>#{monitor interface class} */
    std::wstring interfacePath;
    /* MONITOR\<model>\{monitor device class}\<driver number> */
    std::wstring deviceId;
};

/* The monitor the display device (\\.\DISPLAY1) drives: its active one,
 * else the first listed. False when the system lists none. */
bool findMonitor(const std::string &deviceName, MonitorIds &ids);

enum class ValueRead {
    Read,
    Missing,   /* no device, key or value: the other way may still find it */
    NotBinary, /* a value that is not REG_BINARY */
    TooLarge,  /* more than DisplayPlatform::kMaxEdidSize bytes */
};

/* The value through SetupAPI: the interface's device, its hardware key. */
ValueRead readThroughSetupApi(const std::wstring &interfacePath, std::vector<uint8_t> &edid);

/* The value through the registry: the instance of Enum\DISPLAY\<model>
 * whose "Driver" names the same driver key as the device ID does. */
ValueRead readThroughEnumKey(const std::wstring &deviceId, std::vector<uint8_t> &edid);

} // namespace MonitorEdidWindows

#endif
