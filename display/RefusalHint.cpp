/* SPDX-License-Identifier: MIT */
#include "RefusalHint.h"

#include "timing/TimingStandard.h"

#include <cstdio>

namespace {

using DisplayTiming::Timing;

bool hasRates(const Timing &timing)
{
    // Timings without a clock or totals have no usable rates, so the functions below pass over
    // them instead of comparing zeros.
    return timing.pixelClockHz > 0 && timing.hTotal > 0 && timing.vTotal > 0;
}

/* The first timing taken whose clock and line rate, what blanking
 * changes, are no less than the timing's; null for none. */
const Timing *takenAbove(const Timing &timing, const std::vector<Timing> &taken)
{
    for (const Timing &known : taken) {
        // Both rates must be covered by the same known timing, not one by each of two. The clock
        // is compared exactly; the line rate, a computed double, gets a tiny slack so that equal
        // rates do not fail on rounding.
        if (hasRates(known) && timing.pixelClockHz <= known.pixelClockHz
            && DisplayTiming::lineRateKHz(timing) <= DisplayTiming::lineRateKHz(known) + 1e-9)
            return &known;
    }
    return nullptr;
}

std::string ratesText(const Timing &timing)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s and %.3f kHz", DisplayTiming::formatClockMHz(timing.pixelClockHz).c_str(),
                  DisplayTiming::lineRateKHz(timing));
    return text;
}

} // namespace

RefusalHint refusalHint(DisplayTiming::Standard refused, int width, int height, double refreshRate,
                        const std::vector<Timing> &taken)
{
    RefusalHint hint;
    // Starts with the known timing of the highest clock, which the text for NoKnownFit quotes as
    // the most the display holds. Of equal clocks the first stays.
    for (const Timing &known : taken) {
        if (hasRates(known) && known.pixelClockHz > hint.taken.pixelClockHz)
            hint.taken = known;
    }
    const DisplayTiming::TimingResult given = DisplayTiming::computeTiming(refused, width, height, refreshRate);
    // With nothing to compare against, or no timing to compute for the refused standard, the
    // hint's kind is left at its default.
    if (!hasRates(hint.taken) || !given.ok)
        return hint;
    // A timing at least as demanding in clock and line rate was already taken, so a standard with
    // less blanking would not help, and none is searched for.
    if (const Timing *above = takenAbove(given.timing, taken)) {
        hint.kind = RefusalHint::Kind::RateOrSize;
        hint.taken = *above;
        return hint;
    }
    hint.kind = RefusalHint::Kind::NoKnownFit;
    // Only a clock strictly below the refused one counts, and each find lowers the bar: with 533
    // MHz refused, a candidate at 522 MHz gives way to a later one at 497 MHz. Equal clocks keep
    // the earlier row.
    uint64_t lowest = given.timing.pixelClockHz;
    for (const DisplayTiming::StandardRow &candidate : DisplayTiming::standardRows()) {
        if (!candidate.reducedBlanking)
            continue;
        const DisplayTiming::TimingResult result =
            DisplayTiming::computeTiming(candidate.standard, width, height, refreshRate);
        if (!result.ok || result.timing.pixelClockHz >= lowest || !DisplayTiming::checkRecordFit(result.timing).fits)
            continue;
        // The candidate is compared as a record would hold it, while the search for the lowest
        // clock uses the computed one.
        const Timing *above = takenAbove(DisplayTiming::asRecorded(result.timing), taken);
        if (!above)
            continue;
        lowest = result.timing.pixelClockHz;
        hint.kind = RefusalHint::Kind::SmallerStandard;
        hint.standard = candidate.standard;
        hint.timing = result.timing;
        hint.taken = *above;
    }
    return hint;
}

std::string refusalHintText(const RefusalHint &hint, const std::string &standardName)
{
    // Each text begins with "; " because it continues the caller's message. The standard's name is
    // used only for SmallerStandard.
    switch (hint.kind) {
    case RefusalHint::Kind::SmallerStandard:
        return "; try " + standardName + " (" + DisplayTiming::formatClockMHz(hint.timing.pixelClockHz)
            + "): the display holds an override of " + ratesText(hint.taken);
    case RefusalHint::Kind::RateOrSize:
        return "; the display holds an override of " + ratesText(hint.taken)
            + ", so the refresh rate or the size is what the driver refuses, not the clock";
    case RefusalHint::Kind::NoKnownFit:
        return "; no standard brings it within the overrides the display holds (at most " + ratesText(hint.taken)
            + "): a lower refresh rate or size may be needed";
    case RefusalHint::Kind::Unknown:
        break;
    }
    return "; the driver does not say which of its limits the mode exceeds";
}
