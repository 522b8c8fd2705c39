/* SPDX-License-Identifier: MIT */
/*
 * The VESA Display Monitor Timings: every progressive DMT mode, with its
 * ID, so that a DMT mode gets the timing a real monitor expects and a mode
 * DMT does not define is refused.
 */
#ifndef DRELLIK_TIMING_DMTTABLE_H
#define DRELLIK_TIMING_DMTTABLE_H

#include "Timing.h"

#include <cstddef>
#include <cstdint>

namespace DisplayTiming {

struct DmtMode {
    uint8_t id;
    int16_t width;
    int16_t height;
    /* The rate the mode is known by (60 for 59.94 Hz, say). */
    int16_t refreshRate;
    int16_t hFrontPorch;
    int16_t hSync;
    int16_t hBackPorch;
    int16_t vFrontPorch;
    int16_t vSync;
    int16_t vBackPorch;
    uint32_t pixelClockKHz;
    bool reducedBlanking;
    SyncPolarity hSyncPolarity;
    SyncPolarity vSyncPolarity;
};

const DmtMode *dmtModes(std::size_t &count);

/* The mode by width, height and the rate it is known by; where DMT has
 * both, the normal-blanking mode wins over the reduced-blanking one. */
const DmtMode *findDmtMode(int32_t width, int32_t height, int32_t refreshRate);

const DmtMode *findDmtModeById(int32_t id);

Timing dmtTiming(const DmtMode &mode);

} // namespace DisplayTiming

#endif
