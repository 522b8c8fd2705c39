/* SPDX-License-Identifier: MIT */
#include "FakeScreens.h"

#include "FakeDisplayLibrary.h"

// Puts one-display screens into a fake display library and gives them a current timing in a
// separate step. The timing step looks up the display by index, so addScreen must have run for
// that index first.
void addScreen(FakeDisplayLibrary &fake, int32_t adapterIndex, const std::string &adapterName,
               const std::string &deviceName, const std::string &monitorName, int32_t width, int32_t height,
               int32_t refreshRate)
{
    FakeAdapter &adapter = fake.addAdapter(adapterIndex, adapterName, deviceName);
    FakeDisplay &display = fake.addDisplay(adapter, adapterIndex, monitorName);
    display.modes = {fakeMode(width, height, float(refreshRate))};
}

void setCurrentTiming(FakeDisplayLibrary &fake, int32_t adapterIndex, int16_t hTotal, int16_t hDisplay,
                      int16_t hSyncStart, int16_t hSyncWidth, int16_t vTotal, int16_t vDisplay, int16_t vSyncStart,
                      int16_t vSyncWidth)
{
    // The index serves as both adapter and display number, matching addScreen: adapter 2 means
    // display 2.
    FakeDisplay *display = fake.model.findDisplay(adapterIndex, adapterIndex);
    // An unknown index changes nothing and reports nothing to the caller.
    if (!display)
        return;
    DetailedTimingRecord &timing = display->currentTiming.detailedTiming;
    // Only the size and the eight values are written; the record's other fields keep what they
    // held.
    timing.size = kDetailedTimingSize;
    timing.hTotal = hTotal;
    timing.hDisplay = hDisplay;
    timing.hSyncStart = hSyncStart;
    timing.hSyncWidth = hSyncWidth;
    timing.vTotal = vTotal;
    timing.vDisplay = vDisplay;
    timing.vSyncStart = vSyncStart;
    timing.vSyncWidth = vSyncWidth;
}
