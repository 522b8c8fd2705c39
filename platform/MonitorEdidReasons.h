/* SPDX-License-Identifier: MIT */
/*
 * Why a display device's monitor gives no EDID, in the words every
 * platform and the tests' fake use, so that an operator reads the same
 * reason whichever system the program runs on. On POSIX the display
 * library stands in for the system, and the words say "the system" there
 * too.
 */
#ifndef DRELLIK_MONITOREDIDREASONS_H
#define DRELLIK_MONITOREDIDREASONS_H

#include "DisplayPlatform.h"

#include <string>

namespace DisplayPlatform {

inline std::string noDeviceNamedReason()
{
    return "no display device was named";
}

inline std::string noMonitorReason(const std::string &deviceName)
{
    return "the system knows no monitor on " + deviceName;
}

inline std::string noEdidReason(const std::string &deviceName)
{
    return "the system gives no EDID for " + deviceName + "'s monitor";
}

inline std::string edidTooLargeReason(const std::string &deviceName)
{
    return "the EDID of " + deviceName + "'s monitor is larger than " + std::to_string(kMaxEdidSize) + " bytes";
}

/* A value of another type where the system keeps the EDID. */
inline std::string edidNotBinaryReason(const std::string &deviceName)
{
    return "the EDID the system keeps for " + deviceName + "'s monitor is not binary data";
}

} // namespace DisplayPlatform

#endif
