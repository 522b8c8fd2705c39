// SPDX-License-Identifier: MIT
#include "OverrideTiming.h"

#include "VrelRecords.h"

#include <cstdio>

std::string timingText(const VideoTiming &timing)
{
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
    const DetailedTimingRecord &t = record.detailedTiming;
    std::string standard = DisplayTiming::timingStandardLabel(record.timingStandard);
    if (standard.empty())
        standard = "Code " + std::to_string(record.timingStandard);
    // The record holds the clock in units of 10 kHz.
    const VideoTiming timing = videoTimingOf(t);
    char clock[64];
    std::snprintf(clock, sizeof clock, "Pixel clock: %u.%02u MHz  %s", unsigned(t.pixelClock / 100),
                  unsigned(t.pixelClock % 100), (t.timingFlags & TimingFlagInterlaced) ? "Interlaced" : "Progressive");
    std::string text = std::string("Standard: ") + standard + "\n" + timingText(timing) + "\n" + clock;
    // The mode's name holds the rate rounded to whole Hz; the operator
    // choosing between 60 and 59.94 Hz needs the rate the clock gives.
    const double rate = DisplayTiming::refreshRateHz(recordTiming(t));
    if (rate > 0.0)
        text += "\nRefresh rate: " + DisplayTiming::formatRateHz(rate);
    return text;
}

DisplayTiming::Timing recordTiming(const DetailedTimingRecord &record)
{
    DisplayTiming::Timing timing;
    timing.hDisplay = record.hDisplay;
    timing.hSyncStart = record.hSyncStart;
    timing.hSyncWidth = record.hSyncWidth;
    timing.hTotal = record.hTotal;
    timing.vDisplay = record.vDisplay;
    timing.vSyncStart = record.vSyncStart;
    timing.vSyncWidth = record.vSyncWidth;
    timing.vTotal = record.vTotal;
    timing.pixelClockHz = uint64_t(record.pixelClock) * DisplayTiming::kRecordClockStepHz;
    timing.interlaced = (record.timingFlags & TimingFlagInterlaced) != 0;
    return timing;
}
