/* SPDX-License-Identifier: MIT */
#include "DisplaySnapshot.h"

#include "TarnixDisplayModeManager.h"

// Copies one display's state out of the manager into a snapshot that owns its strings and records,
// so a report can be made from it without asking again.
DisplaySnapshot snapshotDisplay(TarnixDisplayModeManager &manager, int index)
{
    DisplaySnapshot display;
    display.deviceName = manager.getDeviceName(index);
    display.name = shortDeviceName(display.deviceName);
    display.adapter = manager.getAdapterName(index);
    display.monitor = manager.getMonitorName(index);
    manager.getCurrentResolution(index, display.width, display.height);
    display.refreshRate = manager.getCurrentRefreshRate(index);
    VideoTiming timing;
    manager.getCurrentTiming(index, timing);
    display.timing = timingOf(timing);
    const ModeTimingRecord *records = manager.overrideRecords(index);
    // Record and text are pushed together, so the same index in both vectors means the same
    // override.
    for (int i = 0; i < manager.overrideCount(index); ++i) {
        display.overrides.push_back(records[i]);
        display.overrideTexts.push_back(manager.getOverrideText(index, i));
    }
    return display;
}
