/* SPDX-License-Identifier: MIT */
#include "ExactRate.h"

#include <cstdlib>

namespace DisplayTiming {

namespace {

// Products of a rate's numerator and a frame's pixels pass 64 bits.
__extension__ typedef __int128 Wide;

/* A character cell where every horizontal value of the standard's is a
 * multiple of one (CVT's 8 pixels), else single pixels. */
int32_t horizontalStep(const Timing &timing)
{
    constexpr int32_t kCell = 8;
    const bool cells = timing.hDisplay % kCell == 0 && timing.hSyncStart % kCell == 0
        && timing.hSyncWidth % kCell == 0 && timing.hTotal % kCell == 0;
    return cells ? kCell : 1;
}

/* |clock - asked x frame| over asked's denominator x frame: the error
 * in Hz as a fraction, compared without rounding. */
struct RateError {
    Wide numerator;
    Wide denominator;
    bool operator<(const RateError &other) const
    {
        return numerator * other.denominator < other.numerator * denominator;
    }
    bool operator==(const RateError &other) const
    {
        return numerator * other.denominator == other.numerator * denominator;
    }
};

RateError rateError(Wide clockHz, Wide frame, const FrameRate &asked)
{
    const Wide difference = clockHz * asked.denominator - Wide(asked.numerator) * frame;
    return {difference < 0 ? -difference : difference, Wide(asked.denominator) * frame};
}

struct Candidate {
    bool found = false;
    RateError error{0, 1};
    int32_t distance = 0;
    int32_t hTotal = 0;
    int32_t vTotal = 0;
    uint64_t clockHz = 0;

    bool betterThan(const Candidate &other) const
    {
        if (!other.found)
            return true;
        if (!(error == other.error))
            return error < other.error;
        return distance < other.distance;
    }
};

/* The best of the two record clocks either side of asked x frame. */
void tryTotals(const FrameRate &asked, int32_t hTotal, int32_t vTotal, int32_t distance,
               Candidate &best)
{
    const Wide frame = Wide(hTotal) * vTotal;
    const Wide exactSteps = Wide(asked.numerator) * frame / (Wide(asked.denominator) * kRecordClockStepHz);
    for (Wide steps = exactSteps; steps <= exactSteps + 1; ++steps) {
        if (steps < 1 || steps > kRecordMaxClockSteps)
            continue;
        Candidate candidate;
        candidate.found = true;
        candidate.clockHz = uint64_t(steps) * kRecordClockStepHz;
        candidate.error = rateError(Wide(candidate.clockHz), frame, asked);
        candidate.distance = distance;
        candidate.hTotal = hTotal;
        candidate.vTotal = vTotal;
        if (candidate.betterThan(best))
            best = candidate;
    }
}

} // namespace

ExactRateTiming exactRateTiming(const Timing &standard, const FrameRate &asked)
{
    ExactRateTiming result;
    result.timing = standard;
    if (asked.numerator <= 0 || asked.denominator <= 0 || standard.hTotal <= 0 || standard.vTotal <= 0)
        return result;
    const int32_t hStep = horizontalStep(standard);
    // The sync ends inside the total: a back porch of at least one.
    const int32_t hLeast = standard.hSyncStart + standard.hSyncWidth + 1;
    const int32_t vLeast = standard.vSyncStart + standard.vSyncWidth + 1;
    Candidate best;
    const int32_t reach = kExactRateHorizontalPixels / hStep;
    for (int32_t cells = -reach; cells <= reach; ++cells) {
        const int32_t hTotal = standard.hTotal + cells * hStep;
        if (hTotal < hLeast || hTotal > kRecordMaxField)
            continue;
        for (int32_t lines = -kExactRateVerticalLines; lines <= kExactRateVerticalLines; ++lines) {
            // An interlaced frame's two fields take a line each: its total
            // keeps its parity (odd with a half line a field, even without).
            if (standard.interlaced && lines % 2 != 0)
                continue;
            const int32_t vTotal = standard.vTotal + lines;
            if (vTotal < vLeast || vTotal > kRecordMaxField)
                continue;
            tryTotals(asked, hTotal, vTotal, std::abs(cells) + std::abs(lines), best);
        }
    }
    if (!best.found)
        return result;
    result.found = true;
    result.timing.hTotal = best.hTotal;
    result.timing.vTotal = best.vTotal;
    result.timing.pixelClockHz = best.clockHz;
    return result;
}

FrameRate reachedFrameRate(const Timing &timing)
{
    const int64_t frame = int64_t(timing.hTotal) * timing.vTotal;
    if (frame <= 0)
        return FrameRate{0, 1};
    return frameRate(int64_t(timing.pixelClockHz), frame);
}

double rateErrorPpm(const FrameRate &reached, const FrameRate &asked)
{
    if (asked.numerator == 0)
        return 0.0;
    const Wide difference = Wide(reached.numerator) * asked.denominator - Wide(asked.numerator) * reached.denominator;
    const Wide base = Wide(asked.numerator) * reached.denominator;
    return double(static_cast<long double>(difference) * 1e6L / static_cast<long double>(base));
}

} // namespace DisplayTiming
