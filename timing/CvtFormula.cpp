/* SPDX-License-Identifier: MIT */
#include "Formulas.h"

#ifndef DRELLIK_TIMING_NO_CVT
#include <libxcvt/libxcvt.h>
#endif

#include <cstdlib>

namespace DisplayTiming {

namespace {

#ifndef DRELLIK_TIMING_NO_CVT
constexpr int32_t kCellGranularity = 8;
constexpr int32_t kHSyncPercent = 8;

/* libxcvt hands out a malloc'ed block; free it on every path. */
struct CvtModeInfo {
    libxcvt_mode_info *info = nullptr;
    ~CvtModeInfo() { std::free(info); }
};
#endif

} // namespace

TimingResult cvtFormula(int width, int height, double refreshRate)
{
#ifdef DRELLIK_TIMING_NO_CVT
    /* Built where libxcvt does not exist (a Windows cross build without
     * it): CVT is refused rather than computed differently. */
    (void)width;
    (void)height;
    (void)refreshRate;
    return timingError("this build computes no CVT timings (built without libxcvt)");
#else
    CvtModeInfo mode;
    mode.info = libxcvt_gen_mode_info(width, height, float(refreshRate), false, false);
    if (!mode.info || mode.info->dot_clock == 0)
        return timingError("the CVT formula gives no timing for this mode");
    /* libxcvt works out the 8 % sync width in floating point and can
     * lose a whole character cell to rounding (800 pixels give 56, not
     * 64). The width is taken again in whole numbers; the sync keeps
     * ending where the back porch, half the blanking, begins. */
    const int32_t hTotal = int32_t(mode.info->htotal);
    const int32_t hSyncWidth = hTotal * kHSyncPercent / 100 / kCellGranularity * kCellGranularity;
    Timing timing;
    timing.hDisplay = int32_t(mode.info->hdisplay);
    timing.hSyncStart = int32_t(mode.info->hsync_end) - hSyncWidth;
    timing.hSyncWidth = hSyncWidth;
    timing.hTotal = hTotal;
    timing.vDisplay = int32_t(mode.info->vdisplay);
    timing.vSyncStart = int32_t(mode.info->vsync_start);
    timing.vSyncWidth = int32_t(mode.info->vsync_end) - int32_t(mode.info->vsync_start);
    timing.vTotal = int32_t(mode.info->vtotal);
    timing.hSyncPolarity = SyncPolarity::Negative;
    timing.vSyncPolarity = SyncPolarity::Positive;
    timing.pixelClockHz = uint64_t(mode.info->dot_clock) * 1000;
    return checkedTiming(timing);
#endif
}

} // namespace DisplayTiming
