/* SPDX-License-Identifier: MIT */
/*
 * The modes the topology, the state and the driver all speak of: a mode as
 * asked for, and the mode a display runs.
 */
#ifndef VRELSIM_SIMMODES_H
#define VRELSIM_SIMMODES_H

#include <cstdint>

struct SimMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    bool operator==(const SimMode &other) const
    {
        return width == other.width && height == other.height && refreshRate == other.refreshRate;
    }
};

/* The mode a display runs: the rate is what the hardware really runs,
 * which may differ from the rate asked for (59.94 for 60). */
struct SimRunningMode {
    int32_t width = 0;
    int32_t height = 0;
    float refreshRate = 0.0f;
    int32_t bitsPerPixel = 32;
};

#endif
