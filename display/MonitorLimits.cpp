/* SPDX-License-Identifier: MIT */
#include "MonitorLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace MonitorLimits {

namespace {

/* The kernel's fuzz for a clock limit in 10 MHz steps. */
constexpr uint64_t kCoarseClockLeniencyHz = 5001000;

// Rounds to the nearest whole number, halves away from zero: 59.94 becomes 60, 144.4 becomes 144
// and 144.5 becomes 145. A rate may therefore lie up to half a unit outside a limit and still
// pass.
int32_t wholeOf(double value)
{
    return int32_t(std::lround(value));
}

std::string rangeText(int32_t low, int32_t high, const char *unit)
{
    return std::to_string(low) + "-" + std::to_string(high) + " " + unit;
}

/* Two decimals are enough to tell a rate from a limit in whole hertz. */
std::string hertzText(double hertz)
{
    return DisplayTiming::formatRateHz(std::round(hertz * 100) / 100);
}

std::string kiloHertzText(double kHz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kHz", kHz);
    return text;
}

/* The kernel's mode_is_rb: CVT reduced blanking (v1) by its blanking's
 * shape, whatever standard made the timing. */
bool hasReducedBlankingShape(const DisplayTiming::Timing &timing)
{
    // Sync starts are positions counted from the start of the active part, not porch lengths,
    // hence the subtractions. A 1920-pixel line with total 2080, sync start 1968 and sync width 32
    // matches: 2080 - 1920 = 160 and 1968 + 32 - 1920 = 80.
    return timing.hTotal - timing.hDisplay == 160 && timing.hSyncStart + timing.hSyncWidth - timing.hDisplay == 80
        && timing.hSyncWidth == 32 && timing.vSyncStart - timing.vDisplay == 3;
}

/* The kernel's drm_monitor_supports_rb. */
bool takesReducedBlanking(const MonitorEdid::Monitor &monitor)
{
    // From revision 4 on, a digital input counts for nothing here: without range limits, or with
    // limits of another kind than CVT, the answer is no.
    if (monitor.revision >= 4)
        return monitor.rangeLimits && monitor.rangeLimits->kind == MonitorEdid::RangeKind::Cvt
            && monitor.rangeLimits->reducedBlanking;
    return monitor.digitalInput;
}

} // namespace

double verticalHz(const DisplayTiming::Timing &timing)
{
    const double frame = DisplayTiming::refreshRateHz(timing);
    // A timing of 30 interlaced frames a second is held to the vertical range as 60 Hz.
    return timing.interlaced ? 2 * frame : frame;
}

std::optional<Limits> limitsOf(const MonitorEdid::Monitor &monitor)
{
    if (!monitor.rangeLimits)
        return std::nullopt;
    const MonitorEdid::RangeLimits &range = *monitor.rangeLimits;
    Limits limits;
    limits.minVerticalHz = range.minVerticalHz;
    limits.maxVerticalHz = range.maxVerticalHz;
    limits.minHorizontalKHz = range.minHorizontalKHz;
    limits.maxHorizontalKHz = range.maxHorizontalKHz;
    limits.maxPixelClockHz = range.maxPixelClockHz;
    limits.maxActivePixels = range.maxActivePixels;
    limits.reducedBlanking = takesReducedBlanking(monitor);
    // Zero has to stay zero, because it stands for no clock limit: adding the leniency to it would
    // make a limit of 5.001 MHz. A limit of 600 MHz outside the CVT form becomes 605.001 MHz,
    // while the CVT form's own limit is kept exactly.
    if (limits.maxPixelClockHz != 0 && range.kind != MonitorEdid::RangeKind::Cvt) {
        limits.maxPixelClockHz += kCoarseClockLeniencyHz;
        limits.leniency.push_back("a clock limit in 10 MHz steps takes 5.001 MHz more");
    }
    return limits;
}

std::string takesText(const Limits &limits)
{
    std::string text = "the monitor takes " + rangeText(limits.minVerticalHz, limits.maxVerticalHz, "Hz") + ", " +
                       rangeText(limits.minHorizontalKHz, limits.maxHorizontalKHz, "kHz");
    // The clock given is the one checkFit compares with, any leniency already added, so it can be
    // higher than the descriptor's number.
    if (limits.maxPixelClockHz != 0)
        text += ", up to " + DisplayTiming::formatClockMHz(limits.maxPixelClockHz);
    if (limits.maxActivePixels != 0)
        text += ", " + std::to_string(limits.maxActivePixels) + " pixels a line";
    return text;
}

Fit checkFit(const MonitorEdid::Monitor &monitor, const Limits &limits, const DisplayTiming::Timing &timing)
{
    Fit fit;
    // This has to come before the limits are looked at: a monitor's own timing passes even outside
    // its range, and a fresh Fit already says it fits, with no problem text.
    if (isOwnTiming(monitor, timing))
        return fit;
    std::vector<std::string> problems;
    const double vertical = verticalHz(timing);
    const int32_t verticalWhole = wholeOf(vertical);
    // Both ends of the range are allowed. The rounded rate decides, but the text gives the rate
    // before that rounding: against 48-144 Hz, 144.4 Hz passes, while 144.6 Hz counts as 145 and
    // is reported as 144.6.
    if (verticalWhole < limits.minVerticalHz || verticalWhole > limits.maxVerticalHz)
        problems.push_back("needs " + hertzText(vertical) + "; the monitor takes " +
                           rangeText(limits.minVerticalHz, limits.maxVerticalHz, "Hz"));
    const double horizontal = DisplayTiming::lineRateKHz(timing);
    const int32_t horizontalWhole = wholeOf(horizontal);
    if (horizontalWhole < limits.minHorizontalKHz || horizontalWhole > limits.maxHorizontalKHz)
        problems.push_back("needs " + kiloHertzText(horizontal) + "; the monitor takes " +
                           rangeText(limits.minHorizontalKHz, limits.maxHorizontalKHz, "kHz"));
    // The clock is compared to the hertz, without rounding, since limitsOf has already put the
    // leniency into the limit.
    if (limits.maxPixelClockHz != 0 && timing.pixelClockHz > limits.maxPixelClockHz)
        problems.push_back("needs " + DisplayTiming::formatClockMHz(timing.pixelClockHz) +
                           "; the monitor takes up to " + DisplayTiming::formatClockMHz(limits.maxPixelClockHz));
    if (limits.maxActivePixels != 0 && timing.hDisplay > limits.maxActivePixels)
        problems.push_back("is " + std::to_string(timing.hDisplay) + " pixels wide; the monitor takes " +
                           std::to_string(limits.maxActivePixels) + " pixels a line");
    if (!limits.reducedBlanking && hasReducedBlankingShape(timing))
        problems.push_back("has reduced blanking; the monitor does not take reduced blanking");
    // Each limit the timing breaks is reported, not just the first, so the operator sees all that
    // has to change.
    for (const std::string &problem : problems)
        fit.problem += (fit.problem.empty() ? "" : "; ") + problem;
    fit.fits = problems.empty();
    return fit;
}

bool isOwnTiming(const MonitorEdid::Monitor &monitor, const DisplayTiming::Timing &timing)
{
    const DisplayTiming::Timing recorded = DisplayTiming::asRecorded(timing);
    for (const DisplayTiming::Timing &own : monitor.detailedTimings) {
        const DisplayTiming::Timing ownRecorded = DisplayTiming::asRecorded(own);
        // Both clocks are compared as a record would hold them, so that a clock computed to the
        // hertz can equal one stored in coarser steps. Positions and interlace are compared as
        // given.
        bool same = ownRecorded.pixelClockHz == recorded.pixelClockHz && own.interlaced == timing.interlaced;
        // The fields compared are those kTimingFields lists, reached through member pointers;
        // interlace is tested apart above.
        for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields)
            same = same && own.*field.member == timing.*field.member;
        if (same)
            return true;
    }
    return false;
}

} // namespace MonitorLimits
