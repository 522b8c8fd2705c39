/* SPDX-License-Identifier: MIT */
/*
 * Monitors for the tests of the window and the texts it shows: one whose
 * EDID the tests build, and one the system gives no EDID for.
 */
#ifndef DRELLIK_TESTS_TESTMONITORS_H
#define DRELLIK_TESTS_TESTMONITORS_H

#include "DisplayMonitor.h"
#include "EdidBuilder.h"

namespace TestMonitors {

constexpr const char kNoEdid[] = "the system gives no EDID for it";

/* 2200 x 1125: 60 Hz and 67.5 kHz at 148.5 MHz, 120 Hz at 297 MHz, 165 Hz
 * at 408.38 MHz. */
inline DisplayTiming::Timing timing1080(uint64_t clockKHz)
{
    return progressiveTiming(1920, 88, 44, 148, 1080, 4, 5, 36, clockKHz);
}

/* A monitor whose EDID gives these range limits and 1920x1080 at 60 Hz as
 * its own timing. */
inline DisplayMonitor monitorTaking(int minHz, int maxHz, int minKHz, int maxKHz, int maxMHz)
{
    EdidRange range;
    range.minVerticalHz = minHz;
    range.maxVerticalHz = maxHz;
    range.minHorizontalKHz = minKHz;
    range.maxHorizontalKHz = maxKHz;
    range.maxPixelClockMHz = maxMHz;
    range.cvt = true;
    return displayMonitorOf(true, EdidBuilder().range(range).detailedTiming(timing1080(148500)).bytes(), "");
}

/* Takes 48-144 Hz, 30-230 kHz and up to 600 MHz. */
inline DisplayMonitor upTo144Hz()
{
    return monitorTaking(48, 144, 30, 230, 600);
}

/* Takes 48-75 Hz, 30-83 kHz and up to 170 MHz: 1080p at 120 Hz is beyond it. */
inline DisplayMonitor upTo75Hz()
{
    return monitorTaking(48, 75, 30, 83, 170);
}

inline DisplayMonitor withoutEdid()
{
    return displayMonitorOf(false, {}, kNoEdid);
}

} // namespace TestMonitors

#endif
