/* SPDX-License-Identifier: MIT */
/*
 * The values an operator may enter for a mode or a detailed timing: the
 * ranges of the mode input dialog's fields, which drellikctl and the
 * override file reader accept as well, so that both front ends take the
 * same modes. The dialog's form keeps its own copy, as the designer file
 * holds it; a test ties the two together.
 */
#ifndef DRELLIK_INPUTRANGES_H
#define DRELLIK_INPUTRANGES_H

#include <cstdint>

struct InputRange {
    int32_t minimum;
    int32_t maximum;
    constexpr bool contains(int64_t value) const { return value >= minimum && value <= maximum; }
};

/* Basic timing: width and height, refresh rate in Hz. */
constexpr InputRange kResolutionRange{0, 3840};
constexpr InputRange kRefreshRateRange{0, 120};
/* Detailed timing: totals, displayed sizes, sync starts and widths. */
constexpr InputRange kTimingValueRange{0, 10000};
constexpr InputRange kPixelClockKHzRange{0, 1000000};

#endif
