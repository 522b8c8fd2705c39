// SPDX-License-Identifier: MIT
#include "OverrideTiming.h"

#include "VrelRecords.h"

#include <cstdio>

std::string timingText(const DisplayTiming::Timing &timing)
{
    // The labels and the line break take 101 characters and eight numbers at most 11 each
    // (-2147483648), so 190 bytes with the ending NUL fit.
    char text[200];
    std::snprintf(text, sizeof text,
                  "HTotal: %d  HDisplayed: %d  HSyncStart: %d  HSyncWidth: %d\n"
                  "VTotal: %d  VDisplayed: %d  VSyncStart: %d  VSyncWidth: %d",
                  timing.hTotal, timing.hDisplay, timing.hSyncStart, timing.hSyncWidth, timing.vTotal, timing.vDisplay,
                  timing.vSyncStart, timing.vSyncWidth);
    return text;
}

std::string overrideTimingText(const ModeTimingRecord &record)
{
    std::string standard = DisplayTiming::timingStandardLabel(record.timingStandard);
    // A code without a label is shown by its number, so the operator can still tell which one the
    // record holds.
    if (standard.empty())
        standard = "Code " + std::to_string(record.timingStandard);
    const DisplayTiming::Timing timing = fromDetailedRecord(record.detailedTiming);
    const std::string clock = "Pixel clock: " + DisplayTiming::formatClockMHz(timing.pixelClockHz) + "  "
        + (timing.interlaced ? "Interlaced" : "Progressive");
    std::string text = std::string("Standard: ") + standard + "\n" + timingText(timing) + "\n" + clock;
    // The mode's name holds the rate rounded to whole Hz; the operator
    // choosing between 60 and 59.94 Hz needs the rate the clock gives.
    const double rate = DisplayTiming::refreshRateHz(timing);
    // A rate of zero gives no line at all rather than a misleading 0 Hz. For an interlaced timing
    // this is the frame rate, half of what MonitorLimits::verticalHz returns.
    if (rate > 0.0)
        text += "\nRefresh rate: " + DisplayTiming::formatRateHz(rate);
    return text;
}
