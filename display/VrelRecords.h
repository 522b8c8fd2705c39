/* SPDX-License-Identifier: MIT */
/*
 * How the driver wants its override records filled: every record carries
 * the size of its detailed part, a standard timing names only the mode,
 * a removal is a standard record with the removal code, and a detailed
 * record carries the clock in 10 kHz and a refresh rate rounded as the
 * driver's own tools round it.
 *
 * Inline, so that the simulated driver and the benchmarks, which link
 * nothing of the program, build their records the same way.
 */
#ifndef DRELLIK_VRELRECORDS_H
#define DRELLIK_VRELRECORDS_H

#include "VideoTiming.h"
#include "VrelInterface.h"

#include <cstddef>
#include <cstdint>

/* The longest device name the driver's adapter record holds, its text's
 * end not counted: a longer name is no display's. */
constexpr std::size_t kMaxDeviceNameLength = sizeof(AdapterRecord::deviceName) - 1;

/* A record with nothing set but the size of its detailed part, as every
 * record handed to the driver or filled by it must be. */
inline ModeTimingRecord emptyOverrideRecord()
{
    ModeTimingRecord record{};
    record.detailedTiming.size = kDetailedTimingSize;
    return record;
}

/* A mode by its standard code; the driver computes the timing itself. The
 * code is written as given. */
inline ModeTimingRecord standardOverrideRecord(int32_t standard, int32_t width, int32_t height, int32_t refreshRate)
{
    ModeTimingRecord record = emptyOverrideRecord();
    record.timingStandard = standard;
    record.possibleStandards = 0;
    record.refreshRate = refreshRate;
    record.width = width;
    record.height = height;
    return record;
}

/* The record that has the driver delete its override of a mode. */
inline ModeTimingRecord removalRecord(int32_t width, int32_t height, int32_t refreshRate)
{
    return standardOverrideRecord(StandardRemove, width, height, refreshRate);
}

/* The refresh rate in Hz of a pixel clock in kHz over a product of totals,
 * rounded in the exact order the driver's own tools use. */
inline int32_t detailedRefreshRate(uint32_t pixelClockKHz, int32_t totalsProduct)
{
    /* Each rounding step matters: 52710 kHz over 800 x 525 must give 125,
     * which only the single-precision quotient yields. The input dialog
     * shows the live rate rounded once (refreshRateOfTiming in
     * ulvVideoModeInputDlg.cpp), 126 for the same timing. */
    const float quotient = float(double(pixelClockKHz) / double(totalsProduct));
    const float hertz = float(double(quotient) * 1000.0);
    return int32_t(double(hertz) + 0.5);
}

/* The override record of a detailed timing, with its refresh rate computed
 * as the driver expects. False when the timing cannot be written
 * faithfully (no positive product of totals, or a clock that the 16-bit
 * field cannot hold). */
inline bool buildDetailedOverride(const VideoTiming &timing, ModeTimingRecord &record)
{
    const int32_t product = int32_t(timing.hTotal) * int32_t(timing.vTotal);
    const uint64_t clockTenKHz = (uint64_t(timing.pixelClock) + 5) / 10;
    if (product <= 0 || clockTenKHz > UINT16_MAX)
        return false;

    record = standardOverrideRecord(StandardDetailed, timing.hDisplay, timing.vDisplay,
                                    detailedRefreshRate(timing.pixelClock, product));

    DetailedTimingRecord &detailed = record.detailedTiming;
    detailed.timingFlags = timing.interlaced ? TimingFlagInterlaced : TimingFlagProgressive;
    detailed.hTotal = timing.hTotal;
    detailed.hDisplay = timing.hDisplay;
    detailed.hSyncStart = timing.hSyncStart;
    detailed.hSyncWidth = timing.hSyncWidth;
    detailed.vTotal = timing.vTotal;
    detailed.vDisplay = timing.vDisplay;
    detailed.vSyncStart = timing.vSyncStart;
    detailed.vSyncWidth = timing.vSyncWidth;
    detailed.pixelClock = uint16_t(clockTenKHz);
    return true;
}

/* The timing a detailed record holds, with its clock in kHz: the one
 * conversion from the driver's record. */
inline VideoTiming videoTimingOf(const DetailedTimingRecord &detailed)
{
    VideoTiming timing;
    timing.hTotal = detailed.hTotal;
    timing.hDisplay = detailed.hDisplay;
    timing.hSyncStart = detailed.hSyncStart;
    timing.hSyncWidth = detailed.hSyncWidth;
    timing.vTotal = detailed.vTotal;
    timing.vDisplay = detailed.vDisplay;
    timing.vSyncStart = detailed.vSyncStart;
    timing.vSyncWidth = detailed.vSyncWidth;
    timing.pixelClock = uint32_t(detailed.pixelClock) * 10u;
    timing.interlaced = (detailed.timingFlags & TimingFlagInterlaced) != 0;
    return timing;
}

#endif
