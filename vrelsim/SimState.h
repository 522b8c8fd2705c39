/*
 * What the simulated driver keeps between processes, as a real driver
 * keeps it in its registry: each display's running mode and its override
 * list. Written in full after every change, atomically, so that a crash
 * at any moment leaves either the old or the new file.
 */
#ifndef VRELSIM_SIMSTATE_H
#define VRELSIM_SIMSTATE_H

#include "SimTopology.h"
#include "VrelInterface.h"

#include <cstdint>
#include <string>
#include <vector>

struct SimDisplayState {
    int32_t adapterIndex = 0;
    int32_t displayIndex = 0;
    SimRunningMode mode;
    std::vector<ModeTimingRecord> overrides;
};

struct SimState {
    std::vector<SimDisplayState> displays;

    SimDisplayState *find(int32_t adapterIndex, int32_t displayIndex);
    const SimDisplayState *find(int32_t adapterIndex, int32_t displayIndex) const;
};

std::string stateToText(const SimState &state);

/* False with a reason when the text is not a state document; the values
 * are checked against the topology by the driver, not here. */
bool stateFromText(const std::string &text, SimState &state, std::string &error);

/* The state file: TARNIX_VREL_SIM_STATE, else tarnix-vrelsim/state.json
 * under $XDG_STATE_HOME, else under ~/.local/state. Empty when there is
 * no home to put it in. */
std::string defaultStatePath();

enum class StateFileStatus {
    Read,
    Missing,
    Unreadable,
};

StateFileStatus readStateFile(const std::string &path, std::string &text, std::string &error);

/* Temporary file in the same directory, flushed and synced, renamed over
 * the old file, and the directory synced, so the rename itself survives
 * a crash. Creates the directory when it is missing. */
bool writeStateFileAtomically(const std::string &path, const std::string &text, std::string &error);

/* Creates the directory the state file goes in, private to the user. */
bool ensureStateDirectory(const std::string &path);

/* Moves a bad state file to <path>.corrupt so that it can be looked at
 * and the driver starts again from its defaults. */
bool setStateFileAside(const std::string &path, std::string &asidePath);

#endif
