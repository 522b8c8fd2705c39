/* SPDX-License-Identifier: MIT */
/*
 * Whether a monitor takes a timing, by the range limits its EDID gives:
 * the check both front ends make before a mode is written or switched
 * to, since a monitor asked for more simply goes dark.
 *
 * The limits are held as the Linux kernel holds them (drm_edid.c's
 * mode_in_range), by the rules kHoldingRules gives in the words of the
 * manual page and the README. Monitors whose range leaves out their own
 * native timing exist, and they run it: their own detailed timings are
 * taken as they are, but a range is never widened to a box around them,
 * which would take combinations no listed timing has.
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
    /* Whether the monitor takes a timing of reduced blanking's shape:
     * EDID 1.4 by its CVT form's bit, EDID 1.3 by a digital input. */
    bool reducedBlanking = false;
    /* How the leniency changed the descriptor's numbers, for the texts
     * that show the limits; empty when it did not. */
    std::vector<std::string> leniency;
};

/* The rules checkFit holds a timing to, as the manual page and the README
 * give them (tests/ctl/MonitorRulesDocsTest.cpp holds the three
 * together). */
constexpr const char *kHoldingRules[] = {
    "rates are rounded to whole hertz and kilohertz",
    "a clock limit in 10 MHz steps (EDID 1.3, or 1.4 without the CVT form) takes 5.001 MHz more",
    ("a timing of CVT reduced blanking's shape (160 pixels of horizontal blanking, a 32-pixel sync ending 80 "
     "pixels after the active ones, a 3-line vertical front porch) is refused by a monitor that does not take "
     "reduced blanking: in EDID 1.4 one whose range limits lack the CVT form's reduced-blanking bit, in EDID 1.3 "
     "an analog one"),
    ("the monitor's own detailed timings are taken as they are, whatever the range says, and widen it for no "
     "other timing"),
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
