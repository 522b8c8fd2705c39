/* SPDX-License-Identifier: MIT */
#include "Formulas.h"

#include <cmath>

namespace DisplayTiming {

namespace {

/* VESA GTF default parameters. The blanking formula uses the primed
 * values: C' = (C - J) * K / 256 + J and M' = K / 256 * M. */
constexpr double kCellGranularity = 8.0;
constexpr double kMinPorchLines = 1.0;
constexpr double kVSyncLines = 3.0;
constexpr double kHSyncPercent = 8.0;
constexpr double kMinVSyncBackPorchMicroseconds = 550.0;
constexpr double kM = 600.0;
constexpr double kC = 40.0;
constexpr double kK = 128.0;
constexpr double kJ = 20.0;
constexpr double kCPrime = (kC - kJ) * kK / 256.0 + kJ;
constexpr double kMPrime = kK / 256.0 * kM;

} // namespace

TimingResult gtfFormula(int width, int height, double refreshRate)
{
    /* The width is rounded to the 8-pixel character cell, as the formula
     * does. */
    const double pixels = std::round(width / kCellGranularity) * kCellGranularity;
    const double lines = height;

    /* The line period is first estimated from the frame period less the
     * minimum sync-plus-back-porch time, then corrected so that the
     * whole frame, blanking included, runs at exactly the asked rate. */
    const double periodEstimate = (1.0 / refreshRate - kMinVSyncBackPorchMicroseconds / 1e6) / (lines + kMinPorchLines)
        * 1e6;
    if (periodEstimate <= 0.0)
        return timingError("the refresh rate is too high for GTF at this height");
    const double vSyncAndBackPorch = std::round(kMinVSyncBackPorchMicroseconds / periodEstimate);
    const double totalLines = lines + vSyncAndBackPorch + kMinPorchLines;
    const double rateEstimate = 1.0 / periodEstimate / totalLines * 1e6;
    const double period = periodEstimate / (refreshRate / rateEstimate);

    const double dutyCycle = kCPrime - kMPrime * period / 1000.0;
    if (dutyCycle <= 0.0 || dutyCycle >= 100.0)
        return timingError("the GTF blanking for this line rate is out of range");
    const double blank = std::round(pixels * dutyCycle / (100.0 - dutyCycle) / (2.0 * kCellGranularity))
        * (2.0 * kCellGranularity);
    const double totalPixels = pixels + blank;
    const double clockMHz = totalPixels / period;
    const double hSync = std::round(kHSyncPercent / 100.0 * totalPixels / kCellGranularity) * kCellGranularity;
    const double hFrontPorch = blank / 2.0 - hSync;
    if (vSyncAndBackPorch < kVSyncLines + 1.0)
        return timingError("the refresh rate is too low for GTF at this height");

    Timing timing;
    timing.hDisplay = int32_t(pixels);
    timing.hSyncStart = int32_t(pixels + hFrontPorch);
    timing.hSyncWidth = int32_t(hSync);
    timing.hTotal = int32_t(totalPixels);
    timing.vDisplay = int32_t(lines);
    timing.vSyncStart = int32_t(lines + kMinPorchLines);
    timing.vSyncWidth = int32_t(kVSyncLines);
    timing.vTotal = int32_t(totalLines);
    timing.hSyncPolarity = SyncPolarity::Negative;
    timing.vSyncPolarity = SyncPolarity::Positive;
    /* Whole kHz, as the standard's clock is given. */
    timing.pixelClockHz = uint64_t(std::lround(clockMHz * 1000.0)) * 1000;
    return checkedTiming(timing);
}

} // namespace DisplayTiming
