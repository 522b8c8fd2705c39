// SPDX-License-Identifier: MIT
#include "WayBack.h"

#include "OverrideCommands.h"
#include "OverrideTiming.h"
#include "TarnixDisplayModeManager.h"
#include "VideoTiming.h"
#include "VrelRecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Compares the eight positions only. The pixel clock and the interlaced flag stay out because
// getCurrentTiming does not fill them, so they would still hold their defaults on the running
// side.
bool sameGeometry(const VideoTiming &a, const VideoTiming &b)
{
    return std::all_of(std::begin(kVideoTimingPositions), std::end(kVideoTimingPositions),
                       [&](int16_t VideoTiming::*position) { return a.*position == b.*position; });
}

bool isRunningMode(const RunningMode &running, int32_t width, int32_t height, int32_t refreshRate)
{
    // An override's rate is a whole number while the running rate is a float, so both the rounded
    // and the truncated value count as a match: 59.94 Hz matches an override at 60 and one at 59.
    return width == running.width && height == running.height
        && (refreshRate == int32_t(std::lround(running.refreshRate)) || refreshRate == int32_t(running.refreshRate));
}

// The first held override that matches the running mode, or null when none does or the display
// holds none. The pointer refers to the manager's own records, so the caller must not free it.
const ModeTimingRecord *overrideOfRunningMode(const TarnixDisplayModeManager &manager, int32_t position,
                                              const RunningMode &running)
{
    const ModeTimingRecord *held = manager.overrideRecords(position);
    const ModeTimingRecord *end = held + manager.overrideCount(position);
    const ModeTimingRecord *found = std::find_if(held, end, [&](const ModeTimingRecord &record) {
        return isRunningMode(running, record.width, record.height, record.refreshRate);
    });
    return found == end ? nullptr : found;
}

/* The modes after the first, which is the one the display runs. A driver
 * that gives the running mode alone lists nothing to hold it to. */
bool listsRunningMode(const std::vector<ModeRecord> &modes, const RunningMode &running)
{
    // The list must not be empty, since begin() + 1 needs a first element; wayBackOf returns
    // before this call when it is. Rates are compared rounded on both sides, so 59.94 matches 60
    // but not 59.
    return modes.size() == 1 || std::any_of(modes.begin() + 1, modes.end(), [&](const ModeRecord &mode) {
               return mode.width == running.width && mode.height == running.height
                   && int32_t(std::lround(mode.refreshRate)) == int32_t(std::lround(running.refreshRate));
           });
}

} // namespace

// A held override of the running mode settles the answer by itself; the mode list is consulted
// only when there is none.
WayBack wayBackOf(TarnixDisplayModeManager &manager, int32_t position, const std::string &display)
{
    WayBack result;
    std::vector<ModeRecord> modes;
    if (!manager.readDisplayModes(position, modes) || modes.empty())
        return result;
    const RunningMode running{modes.front().width, modes.front().height, modes.front().refreshRate};
    const std::string mode = runningModeText(running);
    const ModeTimingRecord *held = overrideOfRunningMode(manager, position, running);
    if (held) {
        VideoTiming runs;
        manager.getCurrentTiming(position, runs);
        const VideoTiming heldTiming = videoTimingOf(fromDetailedRecord(held->detailedTiming));
        // A zero hTotal is the initial value of runs, taken to mean that no current timing was
        // read, so there is nothing to compare and the result stays restorable.
        if (runs.hTotal == 0 || sameGeometry(runs, heldTiming))
            return result;
        result.restorable = false;
        result.problem = display + " runs " + mode + " with another timing than its "
            + timingStandardKey(held->timingStandard)
            + " override of that mode: switching back would give the override's timing, not the one that runs now";
        result.advice = "To keep a way back, remove that override first, or switch " + display
            + " to another mode it lists and apply from there.";
        return result;
    }
    if (listsRunningMode(modes, running))
        return result;
    result.restorable = false;
    result.problem = display + " runs " + mode
        + ", a mode it neither lists nor holds an override of: the driver could not switch it back to it";
    result.advice = "To keep a way back, first add the timing it runs as its own override of " + mode + ", or switch "
        + display + " to a mode it lists and apply from there.";
    return result;
}
