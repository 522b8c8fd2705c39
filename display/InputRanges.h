/* SPDX-License-Identifier: MIT */
/*
 * The values an operator may enter for a mode or a detailed timing, each
 * range bounded by whoever caps it, the driver or its record, and naming
 * it: a mode whose timing the driver computes is the driver's to take, a
 * timing written as detailed is what the record's fields hold. The mode
 * input dialog's fields, drellikctl and the override file reader take the
 * same values, so that whatever one writes the others can name again. The
 * dialog's form keeps its own copy, as the designer file holds it; a test
 * ties the two together.
 */
#ifndef DRELLIK_INPUTRANGES_H
#define DRELLIK_INPUTRANGES_H

#include "timing/Timing.h"

#include <cstdint>
#include <string>

struct InputRange {
    int32_t minimum;
    int32_t maximum;
    /* Whose limit the maximum is, as a message names it. */
    const char *owner;
    constexpr bool contains(int64_t value) const { return value >= minimum && value <= maximum; }
    /* "is more than the driver takes (16384)", "is less than 0": what is
     * wrong with a value outside, after the value's name. */
    std::string outsideText(int64_t value) const
    {
        if (value > maximum)
            return DisplayTiming::moreThanText(maximum, owner);
        return "is less than " + std::to_string(minimum);
    }
};

/* A mode by a standard the driver computes: width and height, refresh
 * rate in Hz. */
constexpr InputRange kDriverSizeRange{0, DisplayTiming::kDriverMaxSize, DisplayTiming::kDriverTakes};
constexpr InputRange kDriverRateRange{0, DisplayTiming::kDriverMaxRefreshRate, DisplayTiming::kDriverTakes};
/* Detailed timing: totals, displayed sizes, sync starts and widths, as
 * the record's signed 16-bit fields hold them (less the negative values,
 * which no timing has). */
constexpr InputRange kRecordFieldRange{0, DisplayTiming::kRecordMaxField, DisplayTiming::kRecordHolds};
/* The pixel clock in kHz the record holds: its 16-bit field of 10 kHz. */
constexpr InputRange kRecordClockKHzRange{
    0, int32_t(DisplayTiming::kRecordMaxClockSteps * (DisplayTiming::kRecordClockStepHz / 1000)),
    DisplayTiming::kRecordHolds};
/* The refresh rate of a mode a detailed record gives: its clock over
 * totals of at least 1. The mode of any override held is within it. */
constexpr InputRange kRecordRateRange{0, kRecordClockKHzRange.maximum * 1000, DisplayTiming::kRecordHolds};
/* The input dialog's pixel clock field, in kHz: wider than the record;
 * a clock beyond the record is refused when the timing is written. */
constexpr InputRange kDialogClockKHzRange{0, 1000000, "the input dialog takes"};

#endif
