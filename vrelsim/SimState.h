/* SPDX-License-Identifier: MIT */
/*
 * What the simulated driver keeps between processes, as a real driver
 * keeps it in its registry: each display's running mode and its override
 * list, and its text in the state file (SimStateFiles.h).
 */
#ifndef VRELSIM_SIMSTATE_H
#define VRELSIM_SIMSTATE_H

#include "SimModes.h"
#include "VrelInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SimDisplayState {
    int32_t adapterIndex = 0;
    int32_t displayIndex = 0;
    SimRunningMode mode;
    /* The override the running mode was switched with: a display keeps
     * the timing it was set to, whatever is written to its list later.
     * None: the driver's own timing of the mode. */
    std::optional<ModeTimingRecord> runningOverride;
    std::vector<ModeTimingRecord> overrides;
};

struct SimState {
    std::vector<SimDisplayState> displays;

    SimDisplayState *find(int32_t adapterIndex, int32_t displayIndex);
    const SimDisplayState *find(int32_t adapterIndex, int32_t displayIndex) const;
};

std::string stateToText(const SimState &state);

/* False with a reason naming the offending member when the text is not a
 * state document; the values are checked against the topology by the
 * driver, not here. */
bool stateFromText(const std::string &text, SimState &state, std::string &error);

#endif
