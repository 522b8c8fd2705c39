/* SPDX-License-Identifier: MIT */
/*
 * What to tell an operator whose add by standard the driver refused. The
 * driver says only no; what it can be told is the timing the standard
 * gives and what the refusing display is known to take: the timings of
 * the overrides the driver accepted for it. A smaller standard is named
 * only where its clock and line rate are no more than one of those, so
 * that a hint does not lead to a second refusal; where the mode's own
 * already are, the blanking is not the problem and the rate or the size
 * is. Both front ends word the standard their own way.
 */
#ifndef DRELLIK_REFUSALHINT_H
#define DRELLIK_REFUSALHINT_H

#include "timing/StandardTable.h"
#include "timing/Timing.h"

#include <string>
#include <vector>

struct RefusalHint {
    enum class Kind {
        /* Nothing the display is known to take to compare with. */
        Unknown,
        /* A reduced-blanking standard gives a timing within one the
         * display took: standard and timing. */
        SmallerStandard,
        /* The mode's clock and line rate are within a timing the display
         * took: the rate or the size is the problem. */
        RateOrSize,
        /* No standard gives a timing within one the display took: a
         * lower rate or size may be needed. */
        NoKnownFit,
    };
    Kind kind = Kind::Unknown;
    DisplayTiming::Standard standard = DisplayTiming::Standard::CvtReducedBlanking2;
    DisplayTiming::Timing timing;
    /* The timing taken that the mode or the standard is within; for
     * NoKnownFit the one with the highest clock. */
    DisplayTiming::Timing taken;
};

/* taken: the timings the refusing displays took (those without a clock
 * or totals are skipped). */
RefusalHint refusalHint(DisplayTiming::Standard refused, int width, int height, double refreshRate,
                        const std::vector<DisplayTiming::Timing> &taken);

/* The hint's clause after the numbers, with the standard named as the
 * front end names it: "; try --standard cvt-rb2 (522.61 MHz): the display
 * holds an override of 542.25 MHz and 152.530 kHz". */
std::string refusalHintText(const RefusalHint &hint, const std::string &standardName);

#endif
