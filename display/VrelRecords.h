/* SPDX-License-Identifier: MIT */
/*
 * How the driver wants its override records filled: every record carries
 * the size of its detailed part, a standard timing names only the mode,
 * a removal is a standard record with the removal code, and a detailed
 * record carries the clock in 10 kHz and a refresh rate rounded as the
 * driver's own tools round it.
 *
 * Inline, so that the simulated driver and the benchmarks, which link
 * nothing of the program but the timing library, build their records the
 * same way. A timing enters and leaves a record here and nowhere else.
 */
#ifndef DRELLIK_VRELRECORDS_H
#define DRELLIK_VRELRECORDS_H

#include "VrelInterface.h"
#include "timing/Timing.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

/* The limits the timing library checks against are this layout's. */
static_assert(DisplayTiming::kRecordMaxField == std::numeric_limits<decltype(DetailedTimingRecord::hTotal)>::max(),
              "a position's field");
static_assert(DisplayTiming::kRecordMaxClockSteps
                  == std::numeric_limits<decltype(DetailedTimingRecord::pixelClock)>::max(),
              "the clock's field");

/* The record's positions, in the order of DisplayTiming::kTimingFields. */
constexpr int16_t DetailedTimingRecord::*kRecordPositions[] = {
    &DetailedTimingRecord::hTotal,     &DetailedTimingRecord::hDisplay,   &DetailedTimingRecord::hSyncStart,
    &DetailedTimingRecord::hSyncWidth, &DetailedTimingRecord::vTotal,     &DetailedTimingRecord::vDisplay,
    &DetailedTimingRecord::vSyncStart, &DetailedTimingRecord::vSyncWidth,
};
static_assert(std::size(kRecordPositions) == std::size(DisplayTiming::kTimingFields), "a field for every position");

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

/* The code written for a code asked for: CVT and DMT as asked, GTF for
 * any other, as the driver's own tools do. */
inline int32_t writtenStandardCode(int32_t requested)
{
    return (requested == StandardCvt || requested == StandardDmt) ? requested : StandardGtf;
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

/* The driver's record of a timing: the clock in the record's 10 kHz steps
 * as DisplayTiming::recordClockSteps rounds it, no polarities, which the
 * record does not keep. False, with the record untouched, when a value
 * cannot be written faithfully: a position outside its signed 16-bit field
 * or a clock above the 16-bit one. Whether a driver takes the timing is
 * not asked here (DisplayTiming::checkRecordFit, the driver's own rules):
 * the program writes what it was given, negative positions too. */
inline bool toDetailedRecord(const DisplayTiming::Timing &timing, DetailedTimingRecord &record)
{
    for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields) {
        const int32_t position = timing.*field.member;
        if (position < std::numeric_limits<int16_t>::min() || position > DisplayTiming::kRecordMaxField)
            return false;
    }
    const uint64_t clockSteps = DisplayTiming::recordClockSteps(timing);
    if (clockSteps > DisplayTiming::kRecordMaxClockSteps)
        return false;
    record = DetailedTimingRecord{};
    record.size = kDetailedTimingSize;
    record.timingFlags = timing.interlaced ? TimingFlagInterlaced : TimingFlagProgressive;
    for (std::size_t i = 0; i < std::size(kRecordPositions); ++i)
        record.*kRecordPositions[i] = int16_t(timing.*DisplayTiming::kTimingFields[i].member);
    record.pixelClock = uint16_t(clockSteps);
    return true;
}

/* The timing a detailed record holds: the clock in Hz, no polarities. */
inline DisplayTiming::Timing fromDetailedRecord(const DetailedTimingRecord &record)
{
    DisplayTiming::Timing timing;
    for (std::size_t i = 0; i < std::size(kRecordPositions); ++i)
        timing.*DisplayTiming::kTimingFields[i].member = record.*kRecordPositions[i];
    timing.pixelClockHz = uint64_t(record.pixelClock) * DisplayTiming::kRecordClockStepHz;
    timing.interlaced = (record.timingFlags & TimingFlagInterlaced) != 0;
    return timing;
}

/* The override record of a detailed timing, with its refresh rate computed
 * as the driver expects from the clock as given, in whole kHz. False when
 * the timing cannot be written faithfully (toDetailedRecord) or has no
 * positive product of totals to take a rate from. */
inline bool buildDetailedOverride(const DisplayTiming::Timing &timing, ModeTimingRecord &record)
{
    DetailedTimingRecord detailed;
    if (!toDetailedRecord(timing, detailed))
        return false;
    const int32_t product = int32_t(detailed.hTotal) * int32_t(detailed.vTotal);
    if (product <= 0)
        return false;
    record = standardOverrideRecord(StandardDetailed, detailed.hDisplay, detailed.vDisplay,
                                    detailedRefreshRate(uint32_t(timing.pixelClockHz / 1000), product));
    record.detailedTiming = detailed;
    return true;
}

#endif
