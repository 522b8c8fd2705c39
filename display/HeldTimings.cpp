/* SPDX-License-Identifier: MIT */
#include "HeldTimings.h"

#include "VrelRecords.h"

#include <algorithm>

// Pairs the two lists by position and stops at the shorter one. Refusers' timings are appended in
// the order of displays, and a timing held by two of them appears twice.
std::vector<DisplayTiming::Timing> timingsHeldByRefusers(const TarnixDisplayModeManager &manager,
                                                         const std::vector<int> &displays,
                                                         const OverrideWrites &writes)
{
    std::vector<DisplayTiming::Timing> held;
    for (std::size_t i = 0; i < writes.size() && i < displays.size(); ++i) {
        if (writes[i] != OverrideWrite::Refused)
            continue;
        // Null records end the inner loop before its first pass, so such a display adds nothing.
        const ModeTimingRecord *records = manager.overrideRecords(displays[i]);
        for (int j = 0; records && j < manager.overrideCount(displays[i]); ++j)
            held.push_back(fromDetailedRecord(records[j].detailedTiming));
    }
    return held;
}

// Compares width, height and refresh rate exactly and gives the first match. The pointer leads
// into the records the manager handed out, so it is good only as long as those are.
const ModeTimingRecord *heldOverride(const TarnixDisplayModeManager &manager, int index, int32_t width, int32_t height,
                                     int32_t refreshRate)
{
    const ModeTimingRecord *held = manager.overrideRecords(index);
    const ModeTimingRecord *end = held + manager.overrideCount(index);
    const ModeTimingRecord *found = std::find_if(held, end, [&](const ModeTimingRecord &record) {
        return record.width == width && record.height == height && record.refreshRate == refreshRate;
    });
    return found == end ? nullptr : found;
}
