/* SPDX-License-Identifier: MIT */
/*
 * Detailed timings as the simulated driver computes and checks them: the
 * CVT, GTF and DMT standard timings of a mode (from the timing library),
 * and the consistency and range checks an override must pass before the
 * driver keeps it.
 */
#ifndef VRELSIM_SIMTIMING_H
#define VRELSIM_SIMTIMING_H

#include "VrelInterface.h"

#include "timing/Timing.h"

#include <cstdint>

/* One timing in plain units: positions in pixels and lines, the clock in
 * kHz. Sync start is a position on the line, not a porch. */
struct SimTiming {
    int32_t hDisplay = 0;
    int32_t hSyncStart = 0;
    int32_t hSyncWidth = 0;
    int32_t hTotal = 0;
    int32_t vDisplay = 0;
    int32_t vSyncStart = 0;
    int32_t vSyncWidth = 0;
    int32_t vTotal = 0;
    uint32_t pixelClockKHz = 0;
    bool interlaced = false;
};

/* The CVT timing (normal blanking). */
bool cvtTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing);

/* The GTF timing with the VESA default parameters. The width is rounded
 * to the 8-pixel character cell, as the formula does. */
bool gtfTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing);

/* The DMT timing of a mode, if DMT defines one; see DmtTable. */
bool dmtTiming(int32_t width, int32_t height, int32_t refreshRate, SimTiming &timing);

SimTiming fromLibraryTiming(const DisplayTiming::Timing &timing);
DisplayTiming::Timing toLibraryTiming(const SimTiming &timing);

/* The driver's record of a timing. False when a value does not fit its
 * field (16-bit positions, the clock in 16 bits of 10 kHz). */
bool toDetailedRecord(const SimTiming &timing, DetailedTimingRecord &record);
SimTiming fromDetailedRecord(const DetailedTimingRecord &record);

/* Displayed < sync start and sync start + sync width <= total in both
 * directions, and a running clock. */
bool isConsistent(const SimTiming &timing);

/* Frame (or field, when interlaced) rate in Hz and line rate in kHz. */
double verticalRateHz(const SimTiming &timing);
double horizontalRateKHz(const SimTiming &timing);

#endif
