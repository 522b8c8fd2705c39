/* SPDX-License-Identifier: MIT */
/*
 * The one detailed timing the tests and benchmarks write, answer and
 * expect wherever any real timing serves: 1920x1080 progressive at 60 Hz,
 * 148.5 MHz over 2200 x 1125.
 */
#ifndef DRELLIK_TESTS_REFERENCETIMING_H
#define DRELLIK_TESTS_REFERENCETIMING_H

#include "VideoTiming.h"
#include "VrelRecords.h"

inline VideoTiming referenceTiming()
{
    VideoTiming timing;
    timing.hTotal = 2200;
    timing.hDisplay = 1920;
    timing.hSyncStart = 2008;
    timing.hSyncWidth = 44;
    timing.vTotal = 1125;
    timing.vDisplay = 1080;
    timing.vSyncStart = 1084;
    timing.vSyncWidth = 5;
    timing.pixelClock = 148500;
    return timing;
}

/* The timing as the driver holds it: a detailed record at 60 Hz. */
inline ModeTimingRecord referenceTimingRecord()
{
    ModeTimingRecord record;
    buildDetailedOverride(timingOf(referenceTiming()), record);
    return record;
}

#endif
