/* SPDX-License-Identifier: MIT */
/*
 * What the simulated driver drives: adapters, their displays and monitors,
 * the modes each monitor supports, its range limits and EDID, and the
 * failures a test or a demo wants injected. Read from the JSON file named
 * by TARNIX_VREL_SIM_CONFIG, or the built-in workstation card without it
 * (SimBuiltInTopology.h).
 */
#ifndef VRELSIM_SIMTOPOLOGY_H
#define VRELSIM_SIMTOPOLOGY_H

#include "SimModes.h"
#include "VrelInterface.h"

#include <cstdint>
#include <string>
#include <vector>

/* A rate the display runs differently from the rate asked for. */
struct SimRateReadBack {
    int32_t asked = 0;
    float runs = 0.0f;
};

/* Zero means no limit. */
struct SimRangeLimits {
    double minVerticalHz = 0;
    double maxVerticalHz = 0;
    double minHorizontalKHz = 0;
    double maxHorizontalKHz = 0;
    double maxPixelClockMHz = 0;
};

/* An override the display holds before anything was written. Standard
 * overrides are computed like any other written override. */
struct SimInitialOverride {
    ModeTimingRecord record{};
};

struct SimDisplay {
    int32_t displayIndex = 0;
    /* The adapter index the display's record carries; normally its own
     * adapter's, another one only to imitate a confused driver. */
    int32_t recordAdapterIndex = 0;
    uint32_t stateBits = DisplayStateListed;
    std::string monitorName;
    SimRunningMode initialMode;
    std::vector<SimMode> supportedModes;
    std::vector<SimRateReadBack> readBacks;
    SimRangeLimits limits;
    std::vector<SimInitialOverride> initialOverrides;
    /* What the system gives for the monitor's EDID; empty when none. */
    std::vector<uint8_t> edid;
};

struct SimAdapter {
    int32_t adapterIndex = 0;
    bool active = true;
    std::string name;
    std::string deviceName;
    std::vector<SimDisplay> displays;
};

/* An entry point that answers with a fixed code from its Nth call on. */
struct SimFailure {
    std::string entryPoint;
    int32_t code = -1;
    int32_t fromCall = 1;
};

struct SimTopology {
    std::vector<SimAdapter> adapters;
    std::vector<SimFailure> failures;

    const SimAdapter *adapter(int32_t adapterIndex) const;
    const SimDisplay *display(int32_t adapterIndex, int32_t displayIndex) const;
};

/* Parses a configuration document. Files it names (a monitor's
 * "edidFile") are taken relative to directory; a document read from no
 * directory (empty) may name none. On failure returns false with a
 * message naming the offending member. */
bool parseTopology(const std::string &text, SimTopology &topology, std::string &error,
                   const std::string &directory = std::string());

/* The topology from a file, or the built-in one when path is empty. */
bool loadTopology(const std::string &path, SimTopology &topology, std::string &error);

/* The names failure injection accepts: the twelve entry points and the
 * settings and EDID queries. */
bool isEntryPointName(const std::string &name);

#endif
