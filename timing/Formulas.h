/* SPDX-License-Identifier: MIT */
/*
 * The formula behind each computed standard, for computeTiming. Each one
 * takes a request computeTiming has already checked for sane sizes and
 * rates, and returns the timing or why the formula has none.
 */
#ifndef DRELLIK_TIMING_FORMULAS_H
#define DRELLIK_TIMING_FORMULAS_H

#include "TimingStandard.h"

namespace DisplayTiming {

/* CVT with normal blanking, progressive. */
TimingResult cvtFormula(int width, int height, double refreshRate);

enum class ReducedBlanking { Version1, Version2, Version3 };

/* CVT reduced blanking, v1, v2 or v3 (v3 with its default 80-pixel
 * horizontal blanking and 460-microsecond vertical blanking);
 * video-optimized is v2's clock for rate x 1000/1001. */
TimingResult reducedBlankingFormula(ReducedBlanking version, int width, int height, double refreshRate,
                                    bool videoOptimized);

/* CTA-861's Optimized Video Timing, for a whole rate. */
TimingResult ovtFormula(int width, int height, double refreshRate);

/* GTF with the VESA default parameters. */
TimingResult gtfFormula(int width, int height, double refreshRate);

/* The DMT table's mode, known by a whole rate. */
TimingResult dmtListedTiming(int width, int height, double refreshRate);

/* CVT's vertical sync width, which tells the aspect ratio to a monitor:
 * 4 lines for 4:3, 5 for 16:9, 6 for 16:10, 7 for 5:4 and 15:9, 10 for
 * any other. A width matches a ratio when the height times the ratio,
 * rounded down, gives it, so 1280x768 is 15:9 as in VESA's own DMT
 * entries. */
int cvtAspectSyncLines(int width, int height);

TimingResult timingError(const std::string &message);

/* The result for a computed timing: refused when it is not usable. */
TimingResult checkedTiming(const Timing &timing);

} // namespace DisplayTiming

#endif
