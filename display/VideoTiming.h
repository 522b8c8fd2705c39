/* SPDX-License-Identifier: MIT */
#ifndef DRELLIK_VIDEOTIMING_H
#define DRELLIK_VIDEOTIMING_H

#include "timing/Timing.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

/* One detailed timing as the operator entered it. The input dialog sends
 * it, the manager writes it, and getCurrentTiming fills its first eight
 * fields. The pixel clock is in kHz here, unlike the driver's record.
 * Everywhere else a timing is the timing library's (timing/Timing.h). */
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

/* The eight positions, in the order of DisplayTiming::kTimingFields. */
constexpr int16_t VideoTiming::*kVideoTimingPositions[] = {
    &VideoTiming::hTotal, &VideoTiming::hDisplay, &VideoTiming::hSyncStart, &VideoTiming::hSyncWidth,
    &VideoTiming::vTotal, &VideoTiming::vDisplay, &VideoTiming::vSyncStart, &VideoTiming::vSyncWidth,
};
static_assert(std::size(kVideoTimingPositions) == std::size(DisplayTiming::kTimingFields),
              "a field for every position");

/* The operator's timing is the timing library's with the clock in kHz and
 * 16-bit fields: these two are the only way between them. */
inline DisplayTiming::Timing timingOf(const VideoTiming &timing)
{
    DisplayTiming::Timing result;
    for (std::size_t i = 0; i < std::size(kVideoTimingPositions); ++i)
        result.*DisplayTiming::kTimingFields[i].member = timing.*kVideoTimingPositions[i];
    result.pixelClockHz = uint64_t(timing.pixelClock) * 1000;
    result.interlaced = timing.interlaced;
    return result;
}

/* The clock in whole kHz, the positions as they are: for a timing of the
 * record's (asRecorded, fromDetailedRecord), whose values fit, exact. */
inline VideoTiming videoTimingOf(const DisplayTiming::Timing &timing)
{
    VideoTiming result;
    for (std::size_t i = 0; i < std::size(kVideoTimingPositions); ++i)
        result.*kVideoTimingPositions[i] = int16_t(timing.*DisplayTiming::kTimingFields[i].member);
    result.pixelClock = uint32_t(timing.pixelClockHz / 1000);
    result.interlaced = timing.interlaced;
    return result;
}

#endif
