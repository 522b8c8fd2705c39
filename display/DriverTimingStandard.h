/* SPDX-License-Identifier: MIT */
/*
 * The driver's timing-standard codes, the values of
 * ModeTimingRecord::timingStandard. Apart from the records, so that the
 * input dialog can name the standard the operator chose without knowing
 * any record's layout. Which standard a code is, and the codes' names,
 * are the timing library's: timing/StandardTable.h, DriverCodeNames.h.
 */
#ifndef DRELLIK_DRIVERTIMINGSTANDARD_H
#define DRELLIK_DRIVERTIMINGSTANDARD_H

#include <cstdint>

enum TimingStandard : int32_t {
    StandardCvt = 1,
    StandardGtf = 2,
    StandardDmt = 4,
    StandardDetailed = 8,
    StandardRemove = 16,
};

#endif
