/* SPDX-License-Identifier: MIT */
/* Apart from the rest of DisplayMonitor, so that what only composes texts
 * links without a platform. */
#include "DisplayMonitor.h"

#include "DisplayPlatform.h"

DisplayMonitor systemMonitorOf(const std::string &deviceName)
{
    std::vector<uint8_t> bytes;
    std::string why;
    const bool got = DisplayPlatform::monitorEdid(deviceName.c_str(), bytes, why);
    return displayMonitorOf(got, bytes, why);
}
