/* SPDX-License-Identifier: MIT */
/*
 * The simulated driver's behaviour, free of files and of the C boundary:
 * the adapter and display records it reports, the override lists with the
 * rules a driver enforces, the timing it answers for a mode, and mode
 * switching with the read-back a real display gives.
 *
 * Every operation returns a SimResult; refusals change nothing.
 */
#ifndef VRELSIM_SIMDRIVER_H
#define VRELSIM_SIMDRIVER_H

#include "SimState.h"
#include "SimTopology.h"
#include "VrelInterface.h"
#include "timing/Timing.h"

#include <cstdint>
#include <string>
#include <vector>

enum SimResult : int32_t {
    SimOk = 0,
    SimFailed = -1,
    SimBadArgument = -3,
    SimBadAdapter = -4,
    SimBadDisplay = -5,
    SimNotSupported = -8,
    SimNotCreated = -10,
    SimOutOfMemory = -11,
    SimListFull = -12,
    SimOutOfRange = -13,
    SimNotFound = -14,
    SimStateUnavailable = -15,
    SimConfigInvalid = -16,
};

/* A short name for a result, for messages. */
const char *simResultName(int32_t result);

/* Offsets of the driver's own fields in the 48 ModeRecord bytes that the
 * program hands back unchanged. None depends on the mode, so that a mode
 * written and read back compares equal byte for byte. */
namespace SimModeRecordLayout {
constexpr int kSize = 0;
constexpr int kAdapterIndex = 4;
constexpr int kDisplayIndex = 8;
constexpr int kPositionX = 12;
constexpr int kPositionY = 16;
constexpr int kBitsPerPixel = 20;
constexpr int kPixelFormat = 24;
constexpr int kOrientation = 36;
constexpr int kScaling = 44;
constexpr int kColourSpace = 48;
} // namespace SimModeRecordLayout

class SimDriver {
public:
    explicit SimDriver(SimTopology topology);

    const SimTopology &topology() const { return config; }
    const SimState &state() const { return current; }

    /* The state a freshly installed driver has: the configured modes and
     * overrides. Fails when the configuration holds an override that the
     * driver's own rules refuse. */
    bool resetState(std::string &error);

    /* Takes over a state read from the state file. Displays the state
     * does not mention start from their defaults; a state that breaks the
     * driver's rules (an inconsistent timing, a mode of no display) is
     * refused with a reason. */
    bool adoptState(const SimState &state, std::string &error);

    int32_t adapterCount() const { return int32_t(config.adapters.size()); }
    int32_t adapterActive(int32_t adapterIndex, int32_t &active) const;
    int32_t adapterRecords(AdapterRecord *buffer, int32_t bufferSize) const;
    int32_t displayRecords(int32_t adapterIndex, std::vector<DisplayRecord> &records) const;
    int32_t position(int32_t adapterIndex, int32_t displayIndex, int32_t &x, int32_t &y) const;

    int32_t timingFor(int32_t adapterIndex, int32_t displayIndex, const ModeQueryRecord &query,
                      ModeTimingRecord &answer) const;
    int32_t setOverride(int32_t adapterIndex, int32_t displayIndex, const ModeTimingRecord &record);
    int32_t overrides(int32_t adapterIndex, int32_t displayIndex, std::vector<ModeTimingRecord> &list) const;

    int32_t modes(int32_t adapterIndex, int32_t displayIndex, std::vector<ModeRecord> &list) const;
    int32_t setMode(int32_t adapterIndex, int32_t displayIndex, const ModeRecord &mode);

    /* The settings query by device name: the first listed display of the
     * first active adapter with that name. */
    int32_t settings(const std::string &deviceName, SimRunningMode &mode) const;

    /* The EDID of the monitor on that same display, empty when the
     * monitor gives none. */
    int32_t monitorEdid(const std::string &deviceName, const std::vector<uint8_t> *&edid) const;

    /* The standard timing of a mode: DMT where DMT defines it, else CVT. */
    static bool standardTiming(const SimMode &mode, int32_t &standard, DisplayTiming::Timing &timing);

private:
    int32_t locate(int32_t adapterIndex, int32_t displayIndex, const SimDisplay *&display) const;
    /* The display a device name stands for in the system's queries, or null. */
    const SimDisplay *displayOfDevice(const std::string &deviceName, int32_t &adapterIndex) const;
    SimDisplayState *stateOf(int32_t adapterIndex, int32_t displayIndex);
    const SimDisplayState *stateOf(int32_t adapterIndex, int32_t displayIndex) const;
    bool canRun(const SimDisplay &display, const SimDisplayState &state, const SimMode &mode) const;
    SimMode resolveRate(const SimDisplay &display, const SimDisplayState &state, SimMode mode) const;
    /* Whether the display runs that mode, as asked for (60 for a 59.94 read-back). */
    static bool runs(const SimDisplay &display, const SimDisplayState &state, const SimMode &mode);
    /* The timing the driver makes of a mode without an override. */
    int32_t ownTiming(const SimDisplay &display, const SimDisplayState &state, const SimMode &mode,
                      ModeTimingRecord &answer) const;
    int32_t checkOverride(const SimDisplay &display, const ModeTimingRecord &record, ModeTimingRecord &stored) const;
    SimDisplayState defaultStateOf(const SimAdapter &adapter, const SimDisplay &display) const;
    ModeRecord modeRecord(int32_t adapterIndex, const SimDisplay &display, const SimDisplayState &state,
                          const SimMode &mode) const;

    SimTopology config;
    SimState current;
};

/* Whether a timing lies within a monitor's range limits. */
bool withinLimits(const DisplayTiming::Timing &timing, const SimRangeLimits &limits);

#endif
