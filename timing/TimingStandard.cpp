/* SPDX-License-Identifier: MIT */
#include "TimingStandard.h"

#include "DmtTable.h"
#include "Formulas.h"

#include <cmath>
#include <cstdio>

namespace DisplayTiming {

namespace {

// Turns a request for a standard's timing into a checked call of that standard's formula, or into
// a message saying why not. computeTiming takes the standard's row, tests the options and then,
// where the row needs it, size and rate, before it calls the formula. smallerReducedBlanking runs
// the same path once for each reduced-blanking row to compare clocks. Failures travel as a
// TimingResult with ok false, made by timingError.
std::string formatRate(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", rate);
    return text;
}

/* Empty when the formulas can serve the request. */
std::string requestProblem(int width, int height, double refreshRate)
{
    if (width <= 0 || width > kRecordMaxField)
        return "the width must be 1 to " + std::to_string(kRecordMaxField) + " pixels";
    if (height <= 0 || height > kRecordMaxField)
        return "the height must be 1 to " + std::to_string(kRecordMaxField) + " lines";
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(refreshRate >= kMinFormulaRefreshRate && refreshRate <= kMaxFormulaRefreshRate))
        return "the refresh rate must be " + formatRate(kMinFormulaRefreshRate) + " to "
            + formatRate(kMaxFormulaRefreshRate) + " Hz";
    return std::string();
}

std::string optionProblem(const StandardRow &row, const TimingOptions &options)
{
    if (options.videoOptimized && !row.videoOptimized)
        return "only reduced blanking v2 has a video-optimized timing";
    return std::string();
}

} // namespace

TimingResult dmtListedTiming(int width, int height, double refreshRate)
{
    const std::string mode = std::to_string(width) + "x" + std::to_string(height) + " at " + formatRate(refreshRate)
        + " Hz";
    // Refuses fractions such as 59.94, and the bounds keep the later conversion to int32_t in
    // range.
    if (!(refreshRate > 0.0 && refreshRate < 1000.0) || refreshRate != std::floor(refreshRate))
        return timingError("DMT names its modes by whole rates; there is no " + mode);
    const DmtMode *dmt = findDmtMode(width, height, int32_t(refreshRate));
    if (!dmt)
        return timingError("DMT defines no " + mode);
    TimingResult result;
    result.ok = true;
    result.timing = dmtTiming(*dmt);
    return result;
}

TimingResult dmtTimingById(int32_t id)
{
    char name[16];
    std::snprintf(name, sizeof name, "0x%02x", unsigned(id));
    const DmtMode *dmt = findDmtModeById(id);
    if (!dmt)
        return timingError(std::string("DMT defines no progressive mode with ID ") + name);
    TimingResult result;
    result.ok = true;
    result.timing = dmtTiming(*dmt);
    return result;
}

TimingResult computeTiming(Standard standard, int width, int height, double refreshRate, const TimingOptions &options)
{
    const StandardRow &row = standardRow(standard);
    // Has to come before the formula call at the end, which is meant for rows computed here.
    if (!row.computedHere())
        return timingError(std::string("only the driver computes ") + row.label + " timings");
    std::string problem = optionProblem(row, options);
    // A listed mode is checked against the list itself, which says more.
    if (problem.empty() && row.needs == StandardNeeds::SizeAndRate)
        problem = requestProblem(width, height, refreshRate);
    if (!problem.empty())
        return timingError(problem);
    return row.formula(width, height, refreshRate, options);
}

// Options stay at their defaults, so a video-optimized timing is not offered.
SmallerTiming smallerReducedBlanking(Standard refused, int width, int height, double refreshRate)
{
    SmallerTiming smaller;
    const TimingResult given = computeTiming(refused, width, height, refreshRate);
    if (!given.ok)
        return smaller;
    // Starts at the refused standard's clock and drops with each better candidate. The comparison
    // is strict, so the refused standard cannot win against itself and the earlier row keeps a
    // tie.
    uint64_t lowest = given.timing.pixelClockHz;
    for (const StandardRow &candidate : standardRows()) {
        if (!candidate.reducedBlanking)
            continue;
        const TimingResult result = computeTiming(candidate.standard, width, height, refreshRate);
        if (!result.ok || result.timing.pixelClockHz >= lowest || !checkRecordFit(result.timing).fits)
            continue;
        lowest = result.timing.pixelClockHz;
        smaller.found = true;
        smaller.standard = candidate.standard;
        smaller.timing = result.timing;
    }
    return smaller;
}

// Picks the vertical sync width by aspect ratio. The divisions truncate: 1080 * 16 / 9 is exactly
// 1920 and gives 5, but 768 * 16 / 9 gives 1365, so 1366x768 matches no ratio and gets 10.
int cvtAspectSyncLines(int width, int height)
{
    if (height * 4 / 3 == width)
        return 4;
    if (height * 16 / 9 == width)
        return 5;
    if (height * 16 / 10 == width)
        return 6;
    if (height % 4 == 0 && height * 5 / 4 == width)
        return 7;
    if (height * 15 / 9 == width)
        return 7;
    return 10;
}

TimingResult timingError(const std::string &message)
{
    TimingResult result;
    result.error = message;
    return result;
}

// Tests geometry and clock only. Whether the driver's record holds the result is a separate
// question for checkRecordFit.
TimingResult checkedTiming(const Timing &timing)
{
    const std::string problem = timingProblem(timing);
    if (!problem.empty())
        return timingError("the formula gives no usable timing for this mode: " + problem);
    TimingResult result;
    result.ok = true;
    result.timing = timing;
    return result;
}

} // namespace DisplayTiming
