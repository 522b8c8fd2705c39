/* SPDX-License-Identifier: MIT */
#ifndef DRELLIK_VIDEOTIMING_H
#define DRELLIK_VIDEOTIMING_H

#include "timing/Timing.h"

#include <cstdint>

/* One detailed timing as the operator entered it. The input dialog sends
 * it, the manager writes it, and getCurrentTiming fills its first eight
 * fields. The pixel clock is in kHz here, unlike the driver's record. */
struct VideoTiming {
    int16_t hTotal = 0;
    int16_t hDisplay = 0;
    int16_t hSyncStart = 0;
    int16_t hSyncWidth = 0;
    int16_t vTotal = 0;
    int16_t vDisplay = 0;
    int16_t vSyncStart = 0;
    int16_t vSyncWidth = 0;
    uint32_t pixelClock = 0;
    bool interlaced = false;
};

/* The eight geometry fields by name: the one home of these names in every
 * document drellikctl reads or writes (list, export, import, timing). */
struct VideoTimingField {
    const char *name;
    int16_t VideoTiming::*member;
};
constexpr VideoTimingField kVideoTimingFields[] = {
    {"hTotal", &VideoTiming::hTotal},         {"hDisplay", &VideoTiming::hDisplay},
    {"hSyncStart", &VideoTiming::hSyncStart}, {"hSyncWidth", &VideoTiming::hSyncWidth},
    {"vTotal", &VideoTiming::vTotal},         {"vDisplay", &VideoTiming::vDisplay},
    {"vSyncStart", &VideoTiming::vSyncStart}, {"vSyncWidth", &VideoTiming::vSyncWidth},
};
constexpr const char *kPixelClockKHzName = "pixelClockKHz";
constexpr const char *kInterlacedName = "interlaced";

/* The operator's timing is the timing library's with the clock in kHz and
 * 16-bit fields: these two are the only way between them. */
inline DisplayTiming::Timing timingOf(const VideoTiming &timing)
{
    DisplayTiming::Timing result;
    result.hTotal = timing.hTotal;
    result.hDisplay = timing.hDisplay;
    result.hSyncStart = timing.hSyncStart;
    result.hSyncWidth = timing.hSyncWidth;
    result.vTotal = timing.vTotal;
    result.vDisplay = timing.vDisplay;
    result.vSyncStart = timing.vSyncStart;
    result.vSyncWidth = timing.vSyncWidth;
    result.pixelClockHz = uint64_t(timing.pixelClock) * 1000;
    result.interlaced = timing.interlaced;
    return result;
}

/* The clock in whole kHz, the positions as they are: for a timing of the
 * record's (asRecorded, fromDetailedRecord), whose values fit, exact. */
inline VideoTiming videoTimingOf(const DisplayTiming::Timing &timing)
{
    VideoTiming result;
    result.hTotal = int16_t(timing.hTotal);
    result.hDisplay = int16_t(timing.hDisplay);
    result.hSyncStart = int16_t(timing.hSyncStart);
    result.hSyncWidth = int16_t(timing.hSyncWidth);
    result.vTotal = int16_t(timing.vTotal);
    result.vDisplay = int16_t(timing.vDisplay);
    result.vSyncStart = int16_t(timing.vSyncStart);
    result.vSyncWidth = int16_t(timing.vSyncWidth);
    result.pixelClock = uint32_t(timing.pixelClockHz / 1000);
    result.interlaced = timing.interlaced;
    return result;
}

#endif
