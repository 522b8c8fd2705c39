/* SPDX-License-Identifier: MIT */
/*
 * A standard's timing moved onto a rate asked for exactly. The record
 * keeps the clock in 10 kHz steps, so a formula's clock for a video rate
 * lands tens of ppm off (a repeated or dropped frame every few minutes);
 * other totals near the standard's often make the rate exact with a
 * clock the record holds (1920x1080 at 24000/1001 Hz: 2600 x 1001 at
 * 62.40 MHz). The syncs keep their places; the extra or lesser blanking
 * is the back porch's; an interlaced frame moves by whole pairs of lines,
 * a line a field, so that its fields stay as they were.
 */
#ifndef DRELLIK_TIMING_EXACTRATE_H
#define DRELLIK_TIMING_EXACTRATE_H

#include "FrameRate.h"
#include "Timing.h"

namespace DisplayTiming {

/* How far the totals may move from the standard's: a monitor that takes
 * the standard's timing takes a few lines or character cells more or
 * less, not a different timing. */
constexpr int32_t kExactRateHorizontalPixels = 64;
constexpr int32_t kExactRateVerticalLines = 16;

/* The totals within reach of the standard's and a clock in whole record
 * steps whose frame rate is closest to asked; ties go to the totals
 * nearest the standard's. found is false when no such timing has a
 * clock the record holds: timing is then the standard's, unchanged. */
struct ExactRateTiming {
    bool found = false;
    Timing timing;
};
ExactRateTiming exactRateTiming(const Timing &standard, const FrameRate &asked);

/* The frame rate the timing's own clock gives, exactly: clock over the
 * frame's pixels, reduced. Zero for a timing without totals. */
FrameRate reachedFrameRate(const Timing &timing);

/* (reached - asked) / asked in parts per million. */
double rateErrorPpm(const FrameRate &reached, const FrameRate &asked);

} // namespace DisplayTiming

#endif
