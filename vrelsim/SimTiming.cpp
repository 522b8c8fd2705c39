/* SPDX-License-Identifier: MIT */
#include "SimTiming.h"

#include "DmtTable.h"

#ifndef VRELSIM_NO_CVT
#include <libxcvt/libxcvt.h>
#endif

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

/* VESA GTF default parameters. The blanking formula uses the primed
 * values: C' = (C - J) * K / 256 + J and M' = K / 256 * M. */
constexpr double kGtfCellGranularity = 8.0;
constexpr double kGtfMinPorchLines = 1.0;
constexpr double kGtfVSyncLines = 3.0;
constexpr double kGtfHSyncPercent = 8.0;
constexpr double kGtfMinVSyncBackPorchMicroseconds = 550.0;
constexpr double kGtfM = 600.0;
constexpr double kGtfC = 40.0;
constexpr double kGtfK = 128.0;
constexpr double kGtfJ = 20.0;
constexpr double kGtfCPrime = (kGtfC - kGtfJ) * kGtfK / 256.0 + kGtfJ;
constexpr double kGtfMPrime = kGtfK / 256.0 * kGtfM;

constexpr int32_t kCvtHSyncPercent = 8;

constexpr int32_t kMaxField = std::numeric_limits<int16_t>::max();
constexpr uint32_t kMaxClockTenKHz = std::numeric_limits<uint16_t>::max();

bool isStandardModeRequest(int32_t width, int32_t height, int32_t refreshRate)
{
    return width > 0 && height > 0 && width <= kMaxField && height <= kMaxField
        && refreshRate >= kMinStandardRefreshRate && refreshRate <= kMaxStandardRefreshRate;
}

#ifndef VRELSIM_NO_CVT
/* libxcvt hands out a malloc'ed block; free it on every path. */
struct CvtModeInfo {
    libxcvt_mode_info *info = nullptr;
    ~CvtModeInfo() { std::free(info); }
};
#endif

} // namespace

bool cvtTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing)
{
    if (!isStandardModeRequest(width, height, refreshRate))
        return false;
#ifdef VRELSIM_NO_CVT
    /* Built where libxcvt does not exist (the Windows cross build): the
     * library refuses CVT timings rather than compute them differently. */
    (void)timing;
    return false;
#else
    CvtModeInfo mode;
    mode.info = libxcvt_gen_mode_info(width, height, float(refreshRate), false, false);
    if (!mode.info || mode.info->dot_clock == 0)
        return false;
    /* libxcvt works out the 8 % sync width in floating point and can
     * lose a whole character cell to rounding (800 pixels give 56, not
     * 64). The width is taken again in whole numbers; the sync keeps
     * ending where the back porch, half the blanking, begins. */
    const int32_t hTotal = mode.info->htotal;
    const int32_t cell = int32_t(kGtfCellGranularity);
    const int32_t hSyncWidth = hTotal * kCvtHSyncPercent / 100 / cell * cell;
    SimTiming result;
    result.hDisplay = int32_t(mode.info->hdisplay);
    result.hSyncStart = int32_t(mode.info->hsync_end) - hSyncWidth;
    result.hSyncWidth = hSyncWidth;
    result.hTotal = mode.info->htotal;
    result.vDisplay = int32_t(mode.info->vdisplay);
    result.vSyncStart = mode.info->vsync_start;
    result.vSyncWidth = int32_t(mode.info->vsync_end) - int32_t(mode.info->vsync_start);
    result.vTotal = mode.info->vtotal;
    result.pixelClockKHz = uint32_t(mode.info->dot_clock);
    if (!isConsistent(result))
        return false;
    timing = result;
    return true;
#endif
}

bool gtfTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing)
{
    if (!isStandardModeRequest(width, height, refreshRate))
        return false;
    const double rate = refreshRate;
    const double pixels = std::round(width / kGtfCellGranularity) * kGtfCellGranularity;
    const double lines = height;

    /* The line period is first estimated from the frame period less the
     * minimum sync-plus-back-porch time, then corrected so that the
     * whole frame, blanking included, runs at exactly the asked rate. */
    const double periodEstimate = (1.0 / rate - kGtfMinVSyncBackPorchMicroseconds / 1e6) / (lines + kGtfMinPorchLines)
        * 1e6;
    if (periodEstimate <= 0.0)
        return false;
    const double vSyncAndBackPorch = std::round(kGtfMinVSyncBackPorchMicroseconds / periodEstimate);
    const double totalLines = lines + vSyncAndBackPorch + kGtfMinPorchLines;
    const double rateEstimate = 1.0 / periodEstimate / totalLines * 1e6;
    const double period = periodEstimate / (rate / rateEstimate);

    const double dutyCycle = kGtfCPrime - kGtfMPrime * period / 1000.0;
    if (dutyCycle <= 0.0 || dutyCycle >= 100.0)
        return false;
    const double blank = std::round(pixels * dutyCycle / (100.0 - dutyCycle) / (2.0 * kGtfCellGranularity))
        * (2.0 * kGtfCellGranularity);
    const double totalPixels = pixels + blank;
    const double clockMHz = totalPixels / period;
    const double hSync = std::round(kGtfHSyncPercent / 100.0 * totalPixels / kGtfCellGranularity) * kGtfCellGranularity;
    const double hFrontPorch = blank / 2.0 - hSync;

    SimTiming result;
    result.hDisplay = int32_t(pixels);
    result.hSyncStart = int32_t(pixels + hFrontPorch);
    result.hSyncWidth = int32_t(hSync);
    result.hTotal = int32_t(totalPixels);
    result.vDisplay = int32_t(lines);
    result.vSyncStart = int32_t(lines + kGtfMinPorchLines);
    result.vSyncWidth = int32_t(kGtfVSyncLines);
    result.vTotal = int32_t(totalLines);
    result.pixelClockKHz = uint32_t(std::lround(clockMHz * 1000.0));
    if (vSyncAndBackPorch < kGtfVSyncLines + 1.0 || !isConsistent(result))
        return false;
    timing = result;
    return true;
}

bool dmtTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing)
{
    const DmtMode *mode = findDmtMode(width, height, refreshRate);
    if (!mode)
        return false;
    timing = dmtModeTiming(*mode);
    return true;
}

bool toDetailedRecord(const SimTiming &timing, DetailedTimingRecord &record)
{
    const int32_t values[] = {timing.hDisplay, timing.hSyncStart, timing.hSyncWidth, timing.hTotal,
                              timing.vDisplay, timing.vSyncStart, timing.vSyncWidth, timing.vTotal};
    for (int32_t value : values) {
        if (value < 0 || value > kMaxField)
            return false;
    }
    const uint32_t clockTenKHz = (timing.pixelClockKHz + 5) / 10;
    if (clockTenKHz > kMaxClockTenKHz)
        return false;

    record = DetailedTimingRecord{};
    record.size = kDetailedTimingSize;
    record.timingFlags = timing.interlaced ? TimingFlagInterlaced : TimingFlagProgressive;
    record.hTotal = int16_t(timing.hTotal);
    record.hDisplay = int16_t(timing.hDisplay);
    record.hSyncStart = int16_t(timing.hSyncStart);
    record.hSyncWidth = int16_t(timing.hSyncWidth);
    record.vTotal = int16_t(timing.vTotal);
    record.vDisplay = int16_t(timing.vDisplay);
    record.vSyncStart = int16_t(timing.vSyncStart);
    record.vSyncWidth = int16_t(timing.vSyncWidth);
    record.pixelClock = uint16_t(clockTenKHz);
    return true;
}

SimTiming fromDetailedRecord(const DetailedTimingRecord &record)
{
    SimTiming timing;
    timing.hDisplay = record.hDisplay;
    timing.hSyncStart = record.hSyncStart;
    timing.hSyncWidth = record.hSyncWidth;
    timing.hTotal = record.hTotal;
    timing.vDisplay = record.vDisplay;
    timing.vSyncStart = record.vSyncStart;
    timing.vSyncWidth = record.vSyncWidth;
    timing.vTotal = record.vTotal;
    timing.pixelClockKHz = uint32_t(record.pixelClock) * 10;
    timing.interlaced = (record.timingFlags & TimingFlagInterlaced) != 0;
    return timing;
}

bool isConsistent(const SimTiming &timing)
{
    const bool horizontal = timing.hDisplay > 0 && timing.hDisplay < timing.hSyncStart && timing.hSyncWidth > 0
        && int64_t(timing.hSyncStart) + timing.hSyncWidth <= timing.hTotal;
    const bool vertical = timing.vDisplay > 0 && timing.vDisplay < timing.vSyncStart && timing.vSyncWidth > 0
        && int64_t(timing.vSyncStart) + timing.vSyncWidth <= timing.vTotal;
    return horizontal && vertical && timing.pixelClockKHz > 0;
}

double verticalRateHz(const SimTiming &timing)
{
    const double frame = double(timing.hTotal) * double(timing.vTotal);
    if (frame <= 0.0)
        return 0.0;
    const double rate = timing.pixelClockKHz * 1000.0 / frame;
    return timing.interlaced ? rate * 2.0 : rate;
}

double horizontalRateKHz(const SimTiming &timing)
{
    return timing.hTotal > 0 ? double(timing.pixelClockKHz) / timing.hTotal : 0.0;
}
