/* SPDX-License-Identifier: MIT */
#include "StandardTimingText.h"

#include "InputRanges.h"
#include "RefusalHint.h"
#include "timing/TimingStandard.h"

#include <cstdio>

using DisplayTiming::Timing;

// Composes the sentences about a computed timing: whether the driver's record can hold it, and
// what to try when it is refused. detailedValues decides the fit and gives the timing in its
// recorded form; the problem it reports is what recordRefusalText puts into a sentence, with
// smallerStandardHint at the end. standardRefusalText instead computes the timing again and draws
// its hint from timings the displays already hold. Nothing is kept between calls, and values is
// written only when detailedValues returns true.
bool detailedValues(const Timing &timing, Timing &values, std::string &problem)
{
    const DisplayTiming::RecordFit fit = DisplayTiming::checkRecordFit(timing);
    if (!fit.fits) {
        problem = fit.message;
        return false;
    }
    problem = DisplayTiming::timingProblem(timing);
    // The step count is asked for only when the range check found nothing, so that the first
    // reason is the one reported.
    if (problem.empty() && DisplayTiming::recordClockSteps(timing) == 0)
        problem = "the pixel clock is below the record's 10 kHz step";
    if (!problem.empty())
        return false;
    // add-detailed, the override file and the dialog's detailed fields
    // take what the record holds, so a timing added here exports and
    // imports again.
    values = DisplayTiming::asRecorded(timing);
    return true;
}

std::string lineRateText(double kiloHertz)
{
    char text[48];
    // Rounds to three decimals, so 134.1796 becomes "134.180 kHz"; snprintf cuts a text longer
    // than the buffer and still ends it with a NUL.
    std::snprintf(text, sizeof text, "%.3f kHz", kiloHertz);
    return text;
}

std::string standardRequestText(const std::string &mode, DisplayTiming::Standard standard, bool videoOptimized)
{
    return mode + " by " + DisplayTiming::standardName(standard) + (videoOptimized ? " (video-optimized)" : "");
}

std::string smallerStandardHint(DisplayTiming::Standard refused, int32_t width, int32_t height, double refreshRate)
{
    const DisplayTiming::SmallerTiming smaller =
        DisplayTiming::smallerReducedBlanking(refused, width, height, refreshRate);
    // The empty text lets a caller append the hint without asking whether there is one.
    if (!smaller.found)
        return std::string();
    return std::string("; try --standard ") + DisplayTiming::standardName(smaller.standard) + " ("
        + DisplayTiming::formatClockMHz(smaller.timing.pixelClockHz) + ")";
}

std::string recordRefusalText(const std::string &problem, DisplayTiming::Standard standard, int32_t width,
                              int32_t height, double refreshRate)
{
    return kNotHeldText + problem + smallerStandardHint(standard, width, height, refreshRate);
}

std::string standardRefusalText(const std::string &request, DisplayTiming::Standard standard, int32_t width,
                                int32_t height, double refreshRate, bool videoOptimized,
                                const std::vector<Timing> &held)
{
    DisplayTiming::TimingOptions options;
    options.videoOptimized = videoOptimized;
    const DisplayTiming::TimingResult result =
        DisplayTiming::computeTiming(standard, width, height, refreshRate, options);
    // A standard that gives the mode no timing has no clock or line rate to quote, so its own
    // error is the whole answer.
    if (!result.ok)
        return request + ": " + result.error;
    const Timing &timing = result.timing;
    const RefusalHint hint = refusalHint(standard, width, height, refreshRate, held);
    return request + " needs a pixel clock of " + DisplayTiming::formatClockMHz(timing.pixelClockHz)
        + " and a line rate of " + lineRateText(DisplayTiming::lineRateKHz(timing))
        + refusalHintText(hint, std::string("--standard ") + DisplayTiming::standardName(hint.standard));
}

std::string notWholeRateText(DisplayTiming::Standard standard, const std::string &rate, const std::string &alternative)
{
    return std::string("the driver computes ") + DisplayTiming::standardName(standard) + " from whole hertz; " + rate
        + " is not whole: " + alternative;
}
