/* SPDX-License-Identifier: MIT */
/*
 * Whether a monitor takes a timing, by the range limits its EDID gives:
 * the check both front ends make before a mode is written or switched
 * to, since a monitor asked for more simply goes dark.
 *
 * The limits are held as the Linux kernel holds them, rates rounded to
 * whole hertz and kilohertz, and with its leniency where EDIDs are known
 * to be tight:
 *   - a clock limit in 10 MHz steps (EDID 1.3, or 1.4 without the CVT
 *     form) takes 5.001 MHz more, since those steps were rounded;
 *   - the monitor's own detailed timings are taken whatever the range
 *     says, and widen it: monitors whose range leaves out their own
 *     native timing exist, and they run it.
 */
#ifndef DRELLIK_MONITORLIMITS_H
#define DRELLIK_MONITORLIMITS_H

#include "MonitorEdid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MonitorLimits {

struct Limits {
    int32_t minVerticalHz = 0;
    int32_t maxVerticalHz = 0;
    int32_t minHorizontalKHz = 0;
    int32_t maxHorizontalKHz = 0;
    /* 0: no clock limit. */
    uint64_t maxPixelClockHz = 0;
    /* 0: no limit on the line's pixels. */
    int32_t maxActivePixels = 0;
    /* How the leniency changed the descriptor's numbers, for the texts
     * that show the limits; empty when it did not. */
    std::vector<std::string> leniency;
};

/* The vertical rate a monitor sees: for an interlaced timing the field
 * rate, twice the frame rate the record keeps. */
double verticalHz(const DisplayTiming::Timing &timing);

/* The limits a timing is held to, or none when the EDID gives no range
 * limits. */
std::optional<Limits> limitsOf(const MonitorEdid::Monitor &monitor);

/* "the monitor takes 48-144 Hz, 30-230 kHz, up to 600 MHz". */
std::string takesText(const Limits &limits);

struct Fit {
    bool fits = true;
    /* With !fits, what the timing needs and what the monitor takes:
     * "needs 252.8 kHz; the monitor takes 30-160 kHz", each limit met,
     * joined by "; ". */
    std::string problem;
};

Fit checkFit(const MonitorEdid::Monitor &monitor, const Limits &limits, const DisplayTiming::Timing &timing);

/* The monitor's own detailed timing equal to this one, position by
 * position and clock within the record's 10 kHz step. */
bool isOwnTiming(const MonitorEdid::Monitor &monitor, const DisplayTiming::Timing &timing);

} // namespace MonitorLimits

#endif
