/* SPDX-License-Identifier: MIT */
#include "DisplayEdid.h"

#include "DisplayPlatform.h"
#include "OverridePlan.h"
#include "StartupChecks.h"
#include "TarnixDisplayModeManager.h"

bool displayEdidBytes(const DisplaySnapshot &display, std::vector<uint8_t> &bytes, std::string &why)
{
    return DisplayPlatform::monitorEdid(display.deviceName.c_str(), bytes, why);
}

DisplayEdidLookup edidOfNamedDisplay(const std::string &name, std::vector<uint8_t> &bytes, std::string &why)
{
    TarnixDisplayModeManager manager;
    // A machine without the driver still reads EDID files: a refused start
    // only means that no display has this name.
    if (runStartupChecks(manager) != StartupRefusal::None)
        return DisplayEdidLookup::NoSuchDisplay;
    const int32_t index = findDisplayNamedExactly(manager, name);
    if (index < 0)
        return DisplayEdidLookup::NoSuchDisplay;
    return displayEdidBytes(snapshotDisplay(manager, index), bytes, why) ? DisplayEdidLookup::Read
                                                                          : DisplayEdidLookup::NotGiven;
}
