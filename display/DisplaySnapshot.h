/* SPDX-License-Identifier: MIT */
/*
 * One display as both front ends report it: names, the mode it runs, its
 * timing when the driver gives one, and its overrides. The dialog's
 * report and drellikctl's list are made from this, so that they apply the
 * same rules (which mode is current, when a timing counts as given).
 */
#ifndef DRELLIK_DISPLAYSNAPSHOT_H
#define DRELLIK_DISPLAYSNAPSHOT_H

#include "VrelInterface.h"
#include "timing/Timing.h"

#include <cstdint>
#include <string>
#include <vector>

class TarnixDisplayModeManager;

/* What the report says of a display whose timing the driver does not give. */
constexpr const char *kNoTimingDetailsText = "No Timing details available";

struct DisplaySnapshot {
    std::string name;       /* as the operator sees it: DISPLAY1 */
    std::string deviceName; /* as the system names it: \\.\DISPLAY1 */
    std::string adapter;
    std::string monitor;
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    DisplayTiming::Timing timing; /* geometry only; zeros when the query fails */
    std::vector<ModeTimingRecord> overrides;
    std::vector<std::string> overrideTexts; /* "1600x900@60 Hz" */

    /* A timing with no positive totals is none at all. */
    bool hasTiming() const { return timing.hTotal > 0 && timing.vTotal > 0; }
};

/* The display at index of the manager's list, read in the report's order:
 * names, then resolution, refresh rate and timing. */
DisplaySnapshot snapshotDisplay(TarnixDisplayModeManager &manager, int index);

#endif
