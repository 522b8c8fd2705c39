/* SPDX-License-Identifier: MIT */
#include "TimingStandard.h"

#include "DmtTable.h"
#include "Formulas.h"

#include <cmath>
#include <cstdio>

namespace DisplayTiming {

namespace {

struct StandardNameEntry {
    Standard standard;
    const char *name;
};

constexpr StandardNameEntry kStandardNames[] = {
    {Standard::Cvt, "cvt"},
    {Standard::CvtReducedBlanking, "cvt-rb"},
    {Standard::CvtReducedBlanking2, "cvt-rb2"},
    {Standard::Gtf, "gtf"},
    {Standard::Dmt, "dmt"},
};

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
    if (!(refreshRate >= kMinFormulaRefreshRate && refreshRate <= kMaxFormulaRefreshRate))
        return "the refresh rate must be " + formatRate(kMinFormulaRefreshRate) + " to "
            + formatRate(kMaxFormulaRefreshRate) + " Hz";
    return std::string();
}

std::string optionProblem(Standard standard, const TimingOptions &options)
{
    if (options.videoOptimized && standard != Standard::CvtReducedBlanking2)
        return "only reduced blanking v2 has a video-optimized timing";
    return std::string();
}

TimingResult dmtLookup(int width, int height, double refreshRate)
{
    const std::string mode = std::to_string(width) + "x" + std::to_string(height) + " at " + formatRate(refreshRate)
        + " Hz";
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

} // namespace

TimingResult computeTiming(Standard standard, int width, int height, double refreshRate, const TimingOptions &options)
{
    std::string problem = optionProblem(standard, options);
    if (problem.empty() && standard != Standard::Dmt)
        problem = requestProblem(width, height, refreshRate);
    if (!problem.empty())
        return timingError(problem);
    switch (standard) {
    case Standard::Cvt:
        return cvtFormula(width, height, refreshRate);
    case Standard::CvtReducedBlanking:
        return reducedBlankingFormula(ReducedBlanking::Version1, width, height, refreshRate, false);
    case Standard::CvtReducedBlanking2:
        return reducedBlankingFormula(ReducedBlanking::Version2, width, height, refreshRate, options.videoOptimized);
    case Standard::Gtf:
        return gtfFormula(width, height, refreshRate);
    case Standard::Dmt:
        return dmtLookup(width, height, refreshRate);
    }
    return timingError("unknown timing standard");
}

SmallerTiming smallerReducedBlanking(Standard refused, int width, int height, double refreshRate)
{
    SmallerTiming smaller;
    const TimingResult given = computeTiming(refused, width, height, refreshRate);
    if (!given.ok)
        return smaller;
    uint64_t lowest = given.timing.pixelClockHz;
    for (Standard candidate : {Standard::CvtReducedBlanking, Standard::CvtReducedBlanking2}) {
        const TimingResult result = computeTiming(candidate, width, height, refreshRate);
        if (!result.ok || result.timing.pixelClockHz >= lowest || !checkRecordFit(result.timing).fits)
            continue;
        lowest = result.timing.pixelClockHz;
        smaller.found = true;
        smaller.standard = candidate;
        smaller.timing = result.timing;
    }
    return smaller;
}

const char *standardName(Standard standard)
{
    for (const StandardNameEntry &entry : kStandardNames) {
        if (entry.standard == standard)
            return entry.name;
    }
    return "";
}

bool standardFromName(const std::string &name, Standard &standard)
{
    for (const StandardNameEntry &entry : kStandardNames) {
        if (name == entry.name) {
            standard = entry.standard;
            return true;
        }
    }
    return false;
}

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
