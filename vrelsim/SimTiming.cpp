/* SPDX-License-Identifier: MIT */
#include "SimTiming.h"

#include "DmtTable.h"

#include "timing/TimingStandard.h"

namespace {

// Converts timings between the timing library's form with its clock in Hz, SimTiming in kHz and
// the driver's 16-bit record in steps of 10 kHz. The CVT, GTF and DMT functions go through
// standardTiming, which returns false and leaves timing untouched when the library has no result.
// The consistency check and the rates convert back with toLibraryTiming and leave the arithmetic
// to the library. No state is kept between calls.
bool standardTiming(DisplayTiming::Standard standard, int32_t width, int32_t height, int32_t refreshRate,
                    SimTiming &timing)
{
    const DisplayTiming::TimingResult result = DisplayTiming::computeTiming(standard, width, height, refreshRate);
    if (!result.ok)
        return false;
    timing = fromLibraryTiming(result.timing);
    return true;
}

} // namespace

bool cvtTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing)
{
    return standardTiming(DisplayTiming::Standard::Cvt, width, height, refreshRate, timing);
}

bool gtfTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing)
{
    return standardTiming(DisplayTiming::Standard::Gtf, width, height, refreshRate, timing);
}

bool dmtTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing)
{
    return standardTiming(DisplayTiming::Standard::Dmt, width, height, refreshRate, timing);
}

// Takes a table entry the caller already has, so unlike dmtTiming there is no lookup that could
// fail.
SimTiming dmtModeTiming(const DmtMode &mode)
{
    return fromLibraryTiming(DisplayTiming::dmtTiming(mode));
}

SimTiming fromLibraryTiming(const DisplayTiming::Timing &timing)
{
    SimTiming result;
    result.hDisplay = timing.hDisplay;
    result.hSyncStart = timing.hSyncStart;
    result.hSyncWidth = timing.hSyncWidth;
    result.hTotal = timing.hTotal;
    result.vDisplay = timing.vDisplay;
    result.vSyncStart = timing.vSyncStart;
    result.vSyncWidth = timing.vSyncWidth;
    result.vTotal = timing.vTotal;
    /* The standards' clocks are whole kHz. */
    result.pixelClockKHz = uint32_t(timing.pixelClockHz / 1000);
    result.interlaced = timing.interlaced;
    return result;
}

DisplayTiming::Timing toLibraryTiming(const SimTiming &timing)
{
    DisplayTiming::Timing result;
    result.hDisplay = timing.hDisplay;
    result.hSyncStart = timing.hSyncStart;
    result.hSyncWidth = timing.hSyncWidth;
    result.hTotal = timing.hTotal;
    result.vDisplay = timing.vDisplay;
    result.vSyncStart = timing.vSyncStart;
    result.vSyncWidth = timing.vSyncWidth;
    result.vTotal = timing.vTotal;
    // Widened before multiplying: a clock above 4294967 kHz would overflow 32 bits once counted in
    // Hz.
    result.pixelClockHz = uint64_t(timing.pixelClockKHz) * 1000;
    result.interlaced = timing.interlaced;
    return result;
}

bool toDetailedRecord(const SimTiming &timing, DetailedTimingRecord &record)
{
    const DisplayTiming::Timing library = toLibraryTiming(timing);
    // Must come before the casts below, which would cut a value too large for 16 bits without
    // notice. On false the caller's record is unchanged.
    if (!DisplayTiming::checkRecordFit(library).fits)
        return false;
    // Clears the whole record, so that fields not set below hold their defaults and nothing left
    // over from the caller.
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
    // A clock of 148500 kHz is stored as 14850 steps.
    record.pixelClock = uint16_t(DisplayTiming::recordClockSteps(library));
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
    // The reverse of the clock steps in toDetailedRecord: 14850 gives 148500 kHz, and the largest
    // field value, 65535, gives 655350 kHz.
    timing.pixelClockKHz = uint32_t(record.pixelClock) * 10;
    timing.interlaced = (record.timingFlags & TimingFlagInterlaced) != 0;
    return timing;
}

// The library describes the first problem as text, and an empty text means there is none.
bool isConsistent(const SimTiming &timing)
{
    return DisplayTiming::timingProblem(toLibraryTiming(timing)).empty();
}

double verticalRateHz(const SimTiming &timing)
{
    // The library's rate counts frames, and an interlaced frame is two fields: 1080i at 74.25 MHz
    // has 30 frames and so 60 fields a second.
    const double rate = DisplayTiming::refreshRateHz(toLibraryTiming(timing));
    return timing.interlaced ? rate * 2.0 : rate;
}

double horizontalRateKHz(const SimTiming &timing)
{
    return DisplayTiming::lineRateKHz(toLibraryTiming(timing));
}
