/* SPDX-License-Identifier: MIT */
#include "HeldTimings.h"

#include "VrelRecords.h"

std::vector<DisplayTiming::Timing> timingsHeldByRefusers(const TarnixDisplayModeManager &manager,
                                                         const std::vector<int> &displays,
                                                         const OverrideWrites &writes)
{
    std::vector<DisplayTiming::Timing> held;
    for (std::size_t i = 0; i < writes.size() && i < displays.size(); ++i) {
        if (writes[i] != OverrideWrite::Refused)
            continue;
        const ModeTimingRecord *records = manager.overrideRecords(displays[i]);
        for (int j = 0; records && j < manager.overrideCount(displays[i]); ++j)
            held.push_back(fromDetailedRecord(records[j].detailedTiming));
    }
    return held;
}
