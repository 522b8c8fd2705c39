/* SPDX-License-Identifier: MIT */
/*
 * CVT with normal blanking, progressive. The vertical blanking is the
 * fewest whole lines that give sync and back porch 550 microseconds; the
 * horizontal blanking follows the duty-cycle line C' - M' x line period
 * (at least 20 %), in whole pairs of character cells; the clock is the
 * one for these totals, rounded down to 0.25 MHz.
 */
#include "Formulas.h"

#include <algorithm>
#include <cmath>

namespace DisplayTiming {

namespace {

constexpr int kCellGranularity = 8;
constexpr double kMinVSyncAndBackPorchMicroseconds = 550.0;
constexpr int kVFrontPorch = 3;
/* As edid-decode and libdisplay-info hold CVT's minimum back porch. */
constexpr int kMinVBackPorch = 7;
/* The duty-cycle line's C' and M' (percent, and percent per microsecond
 * x 1000), from the default C = 40, M = 600, K = 128, J = 20. */
constexpr double kDutyCycleOffset = 30.0;
constexpr double kDutyCycleGradient = 300.0;
constexpr double kMinDutyCyclePercent = 20.0;
constexpr int kHSyncPercent = 8;
constexpr double kClockStepMHz = 0.25;

/* The horizontal blanking for the width in whole cells at the estimated
 * line period. */
int horizontalBlanking(int cellWidth, double hPeriodMicroseconds)
{
    const double dutyCycle = std::max(kMinDutyCyclePercent,
                                      kDutyCycleOffset - kDutyCycleGradient * hPeriodMicroseconds / 1000.0);
    const int pairOfCells = 2 * kCellGranularity;
    return int(std::floor(cellWidth * dutyCycle / (100.0 - dutyCycle) / pairOfCells)) * pairOfCells;
}

} // namespace

TimingResult cvtFormula(int width, int height, double refreshRate)
{
    const double hPeriodEstimate = (1000000.0 / refreshRate - kMinVSyncAndBackPorchMicroseconds)
        / (height + kVFrontPorch);
    if (hPeriodEstimate <= 0.0)
        return timingError("the refresh rate is too high for CVT at this height");
    const int vSync = cvtAspectSyncLines(width, height);
    const int vSyncAndBackPorch = std::max(
        int(std::floor(kMinVSyncAndBackPorchMicroseconds / hPeriodEstimate)) + 1, vSync + kMinVBackPorch);

    /* The blanking and the clock are those of the width in whole cells; a
     * width between cells keeps them and shows its extra pixels in the
     * back porch's place, as edid-decode gives it (1366 has 1360's). */
    const int cellWidth = width / kCellGranularity * kCellGranularity;
    const int hBlank = horizontalBlanking(cellWidth, hPeriodEstimate);
    const int cellTotal = cellWidth + hBlank;
    const double clockMHz = std::floor(cellTotal / hPeriodEstimate / kClockStepMHz) * kClockStepMHz;
    const int hSync = cellTotal * kHSyncPercent / 100 / kCellGranularity * kCellGranularity;
    const int hBackPorch = hBlank / 2;

    Timing timing;
    timing.hDisplay = width;
    timing.hSyncStart = width + hBlank - hBackPorch - hSync;
    timing.hSyncWidth = hSync;
    timing.hTotal = width + hBlank;
    timing.vDisplay = height;
    timing.vSyncStart = height + kVFrontPorch;
    timing.vSyncWidth = vSync;
    timing.vTotal = height + kVFrontPorch + vSyncAndBackPorch;
    timing.hSyncPolarity = SyncPolarity::Negative;
    timing.vSyncPolarity = SyncPolarity::Positive;
    timing.pixelClockHz = uint64_t(std::llround(clockMHz * 1000.0)) * 1000;
    return checkedTiming(timing);
}

} // namespace DisplayTiming
