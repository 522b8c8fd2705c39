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

/* Takes 48-144 Hz, 30-230 kHz and up to 600 MHz; its own timing is
 * 1920x1080 at 60 Hz. */
inline DisplayMonitor upTo144Hz()
{
    EdidRange range;
    range.minVerticalHz = 48;
    range.maxVerticalHz = 144;
    range.minHorizontalKHz = 30;
    range.maxHorizontalKHz = 230;
    range.maxPixelClockMHz = 600;
    range.cvt = true;
    return displayMonitorOf(true, EdidBuilder().range(range).detailedTiming(timing1080(148500)).bytes(), "");
}

inline DisplayMonitor withoutEdid()
{
    return displayMonitorOf(false, {}, kNoEdid);
}

} // namespace TestMonitors

#endif
