/* SPDX-License-Identifier: MIT */
/*
 * The timing a standard of StandardTable gives for a width, height and
 * refresh rate: CVT with normal blanking, CVT reduced blanking v1 and v2
 * (and v2's video-optimized variant), GTF with its default parameters, and
 * the VESA DMT table.
 */
#ifndef DRELLIK_TIMING_TIMINGSTANDARD_H
#define DRELLIK_TIMING_TIMINGSTANDARD_H

#include "StandardTable.h"
#include "Timing.h"

#include <string>

namespace DisplayTiming {

struct TimingOptions {
    /* For a standard whose row has a video-optimized timing (reduced
     * blanking v2): the clock for rate x 1000/1001 (59.94 Hz for 60). */
    bool videoOptimized = false;
};

struct TimingResult {
    bool ok = false;
    Timing timing;
    /* Why there is no timing, when ok is false. */
    std::string error;
};

/* The refresh rates the formulas serve. Up to the driver's own 1000 Hz
 * every formula still gives a usable timing, which checkedTiming sees to
 * (the vertical blanking grows to most of the frame long before a formula
 * breaks). Below 20 Hz GTF's and CVT's line rate shrinks until the
 * blanking's fixed times leave porches of a line or less and DMT's rates
 * end far above it: no display runs there. */
constexpr double kMinFormulaRefreshRate = 20.0;
constexpr double kMaxFormulaRefreshRate = kDriverMaxRefreshRate;

/* The timing the standard gives. DMT knows modes by whole rates (60 for
 * 59.94 Hz) and, where it has both, gives the normal-blanking mode. */
TimingResult computeTiming(Standard standard, int width, int height, double refreshRate,
                           const TimingOptions &options = TimingOptions());

/* The DMT mode of an ID (as edid-decode and VESA number them, 0x52 for
 * 1920x1080 at 60 Hz), or why there is none; the one interlaced mode is
 * not kept, since overrides made by a DMT ID are progressive. */
TimingResult dmtTimingById(int32_t id);

/* For a mode refused with one standard: the reduced-blanking standard
 * with the lowest clock below that standard's, as long as the driver's
 * record holds it. found is false when there is none, also when
 * the refused standard gives no timing to compare with. */
struct SmallerTiming {
    bool found = false;
    Standard standard = Standard::CvtReducedBlanking2;
    Timing timing;
};
SmallerTiming smallerReducedBlanking(Standard refused, int width, int height, double refreshRate);

} // namespace DisplayTiming

#endif
