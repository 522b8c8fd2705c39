/* SPDX-License-Identifier: MIT */
/*
 * CVT reduced blanking, v1 to v3. The horizontal blanking is a fixed
 * number of pixels; the vertical blanking is the fewest whole lines that
 * last at least 460 microseconds; the clock is the one that gives the
 * asked rate with these totals, rounded to the version's clock step: down
 * for v1 and v2, up for v3, whose rate is never below the one asked.
 */
#include "Formulas.h"

#include <algorithm>
#include <cmath>

namespace DisplayTiming {

namespace {

struct ReducedBlankingConstants {
    int hBlank;
    int hFrontPorch;
    int hSync;
    /* v1: fixed; v2 and v3: the least, the rest of the blanking goes
     * here. */
    int vFrontPorch;
    /* v1: the least, the rest of the blanking goes here; v2 and v3:
     * fixed. */
    int vBackPorch;
    /* 0: the aspect-ratio width of CVT. */
    int vSync;
    double clockStepMHz;
    bool clockRoundsUp;
    int cellGranularity;
};

constexpr ReducedBlankingConstants kVersion1 = {160, 48, 32, 3, 7, 0, 0.25, false, 8};
constexpr ReducedBlankingConstants kVersion2 = {80, 8, 32, 1, 6, 8, 0.001, false, 1};
constexpr ReducedBlankingConstants kVersion3 = {80, 8, 32, 1, 6, 8, 0.25, true, 8};

constexpr double kMinVBlankMicroseconds = 460.0;

const ReducedBlankingConstants &constantsOf(ReducedBlanking version)
{
    switch (version) {
    case ReducedBlanking::Version1:
        return kVersion1;
    case ReducedBlanking::Version2:
        return kVersion2;
    case ReducedBlanking::Version3:
        break;
    }
    return kVersion3;
}

/* The clock in MHz in whole steps, rounded the version's way. */
double steppedClockMHz(const ReducedBlankingConstants &constants, double clockMHz)
{
    const double steps = clockMHz / constants.clockStepMHz;
    return (constants.clockRoundsUp ? std::ceil(steps) : std::floor(steps)) * constants.clockStepMHz;
}

} // namespace

TimingResult reducedBlankingFormula(ReducedBlanking version, int width, int height, double refreshRate,
                                    bool videoOptimized)
{
    const ReducedBlankingConstants &constants = constantsOf(version);
    const int vSync = constants.vSync > 0 ? constants.vSync : cvtAspectSyncLines(width, height);
    const double refreshMultiplier = videoOptimized ? 1000.0 / 1001.0 : 1.0;

    const double hPeriodEstimate = (1000000.0 / refreshRate - kMinVBlankMicroseconds) / height;
    if (hPeriodEstimate <= 0.0)
        return timingError("the refresh rate is too high for reduced blanking at this height");
    const int vBlankLines = int(std::floor(kMinVBlankMicroseconds / hPeriodEstimate)) + 1;
    const int vBlank = std::max(vBlankLines, constants.vFrontPorch + vSync + constants.vBackPorch);
    const int vTotal = height + vBlank;
    /* v1 and v3 count the width in 8-pixel character cells and v2 in
     * pixels; a width between cells keeps the clock of the width in whole cells
     * and shows its extra pixels in the blanking's place, as edid-decode
     * gives it. */
    const int hTotal = width + constants.hBlank;
    const int cellTotal = width / constants.cellGranularity * constants.cellGranularity + constants.hBlank;
    /* In the order the standard writes it, so that the rounding down to
     * the clock step lands where the standard's does. */
    const double clockMHz = steppedClockMHz(constants, refreshRate * vTotal * cellTotal / 1000000.0
                                                           * refreshMultiplier);

    Timing timing;
    timing.hDisplay = width;
    timing.hSyncStart = width + constants.hFrontPorch;
    timing.hSyncWidth = constants.hSync;
    timing.hTotal = hTotal;
    timing.vDisplay = height;
    timing.vSyncWidth = vSync;
    timing.vTotal = vTotal;
    /* v1 fixes the front porch and gives the rest to the back porch; v2
     * and v3 fix the back porch and give the rest to the front porch. */
    if (version == ReducedBlanking::Version1)
        timing.vSyncStart = height + constants.vFrontPorch;
    else
        timing.vSyncStart = vTotal - constants.vBackPorch - vSync;
    timing.hSyncPolarity = SyncPolarity::Positive;
    timing.vSyncPolarity = SyncPolarity::Negative;
    timing.pixelClockHz = uint64_t(std::llround(clockMHz * 1000.0)) * 1000;
    return checkedTiming(timing);
}

} // namespace DisplayTiming
