/* SPDX-License-Identifier: MIT */
#include "SimDriver.h"

#include "VrelRecords.h"
#include "timing/TimingStandard.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Answers the driver's queries and changes from two members: config, the topology it was built
// with, and current, the state of the displays. Calls with an adapter and a display index check
// both with locate before they touch the state. Modes are compared by whole rates, so resolveRate
// and canRun settle which mode a request means before timingFor or setMode acts on it. setOverride
// admits entries through checkOverride, and setMode copies the matching one into runningOverride,
// so later edits do not reach the running timing. resetState or adoptState has to succeed before
// calls that work on a display, since the constructor leaves current empty.
constexpr int32_t kPixelFormatRgb888 = 1;
constexpr int32_t kScalingPreserveAspect = 1;
constexpr int32_t kColourSpaceStandard = 1;

// Width, height and whole rate are the key of an override list; the timing standard is no part of
// it. A GTF override for a mode therefore replaces a CVT one instead of standing beside it.
bool sameMode(const ModeTimingRecord &record, const SimMode &mode)
{
    return record.width == mode.width && record.height == mode.height && record.refreshRate == mode.refreshRate;
}

SimMode modeOf(const ModeTimingRecord &record)
{
    return SimMode{record.width, record.height, record.refreshRate};
}

/* The whole rate the system reports for a running rate: 59.94 Hz shows
 * as 59, as the display settings of real systems do. */
int32_t reportedRate(float running)
{
    // The small addition keeps a rate that float storage leaves just under a whole number from
    // dropping by one: 59.9995 becomes 60.0005 and reports 60, while 59.94 becomes 59.941 and
    // still reports 59.
    return int32_t(std::floor(double(running) + 1e-3));
}

// The offset counts bytes from the start of the record, as in SimModeRecordLayout. Copying the
// bytes writes fields that have no named member and asks nothing of their alignment.
void putInt(ModeRecord &record, int offset, int32_t value)
{
    std::memcpy(reinterpret_cast<unsigned char *>(&record) + offset, &value, sizeof value);
}

// Text longer than the field is cut to room - 1 bytes, so the zero fill leaves a terminator: a
// field of 8 bytes takes at most 7 characters. room must be at least 1, or the subtraction wraps
// round.
void copyText(char *field, std::size_t room, const std::string &text)
{
    std::memset(field, 0, room);
    std::memcpy(field, text.data(), std::min(text.size(), room - 1));
}

/* The timing a standard gives a mode, as the driver computes it. */
bool computedTiming(DisplayTiming::Standard standard, const SimMode &mode, DisplayTiming::Timing &timing)
{
    const DisplayTiming::TimingResult result = DisplayTiming::computeTiming(standard, mode.width, mode.height,
                                                                            mode.refreshRate);
    // timing is written only on success, so a caller that tries a second standard after a failure
    // still holds what it had before.
    if (result.ok)
        timing = result.timing;
    return result.ok;
}

/* Displayed < sync start and sync start + sync width <= total in both
 * directions, and a running clock. */
bool isConsistent(const DisplayTiming::Timing &timing)
{
    return DisplayTiming::timingProblem(timing).empty();
}

/* What a monitor's vertical range bounds: the field rate, twice the
 * frame rate of an interlaced timing. */
double fieldRateHz(const DisplayTiming::Timing &timing)
{
    const double frameRate = DisplayTiming::refreshRateHz(timing);
    return timing.interlaced ? frameRate * 2.0 : frameRate;
}

/* Both limits rounded as monitors state them: whole Hz and kHz. */
bool inRange(double value, double low, double high)
{
    // A limit of zero or less means no limit on that side. With an upper limit of 85, a value of
    // 85.4 rounds to 85 and passes, while 85.5 rounds to 86 and fails.
    const double rounded = std::round(value);
    return (low <= 0 || rounded >= low) && (high <= 0 || rounded <= high);
}

} // namespace

const char *simResultName(int32_t result)
{
    switch (result) {
    case SimOk:
        return "ok";
    case SimFailed:
        return "failed";
    case SimBadArgument:
        return "bad argument";
    case SimBadAdapter:
        return "no such adapter";
    case SimBadDisplay:
        return "no such display";
    case SimNotSupported:
        return "not supported";
    case SimNotCreated:
        return "not created";
    case SimOutOfMemory:
        return "out of memory";
    case SimListFull:
        return "override list full";
    case SimOutOfRange:
        return "outside the monitor's range";
    case SimNotFound:
        return "no such override";
    case SimStateUnavailable:
        return "state unavailable";
    case SimConfigInvalid:
        return "configuration invalid";
    // Codes outside SimResult also need a text, as the argument is a plain integer and can hold
    // any value.
    default:
        return "injected failure";
    }
}

bool withinLimits(const DisplayTiming::Timing &timing, const SimRangeLimits &limits)
{
    // The clock is compared without rounding, unlike the two rates: at a limit of 250 MHz, 250.01
    // fails. The tiny allowance only absorbs floating-point error from the division.
    const double clockMHz = double(timing.pixelClockHz) / 1e6;
    return inRange(fieldRateHz(timing), limits.minVerticalHz, limits.maxVerticalHz)
        && inRange(DisplayTiming::lineRateKHz(timing), limits.minHorizontalKHz, limits.maxHorizontalKHz)
        && (limits.maxPixelClockMHz <= 0 || clockMHz <= limits.maxPixelClockMHz + 1e-9);
}

SimDriver::SimDriver(SimTopology topology) : config(std::move(topology)) {}

SimDisplayState SimDriver::defaultStateOf(const SimAdapter &adapter, const SimDisplay &display) const
{
    SimDisplayState state;
    state.adapterIndex = adapter.adapterIndex;
    state.displayIndex = display.displayIndex;
    state.mode = display.initialMode;
    // A display whose hardware runs another rate than the one asked for
    // starts on that rate too, as it would after any switch: otherwise its
    // starting mode could never be read back again.
    for (const SimRateReadBack &readBack : display.readBacks) {
        // The exact float comparison works because asked is a whole rate. With a read-back of 60
        // to 59.94, a configured start at 60 becomes 59.94, the same value setMode would store.
        if (float(readBack.asked) == state.mode.refreshRate)
            state.mode.refreshRate = readBack.runs;
    }
    return state;
}

// Works in two passes, because setOverride looks up the display's state and needs it to exist.
// Configured overrides pass the same checks as those set later, and the first refusal ends the
// reset with its reason in error. They do not become the running timing: runningOverride stays
// empty until a setMode picks one up.
bool SimDriver::resetState(std::string &error)
{
    current = SimState();
    for (const SimAdapter &adapter : config.adapters) {
        for (const SimDisplay &display : adapter.displays)
            current.displays.push_back(defaultStateOf(adapter, display));
    }
    for (const SimAdapter &adapter : config.adapters) {
        for (const SimDisplay &display : adapter.displays) {
            for (const SimInitialOverride &initial : display.initialOverrides) {
                const int32_t result = setOverride(adapter.adapterIndex, display.displayIndex, initial.record);
                if (result != SimOk) {
                    error = "the override " + std::to_string(initial.record.width) + "x"
                        + std::to_string(initial.record.height) + "@" + std::to_string(initial.record.refreshRate)
                        + " of display " + std::to_string(display.displayIndex) + " on adapter "
                        + std::to_string(adapter.adapterIndex) + " is refused: " + simResultName(result);
                    return false;
                }
            }
        }
    }
    return true;
}

// Lays the saved state over a fresh reset and works on a copy, so current takes the saved values
// only after every display has passed. After a refusal of the saved values, the driver stands on
// its defaults.
bool SimDriver::adoptState(const SimState &state, std::string &error)
{
    if (!resetState(error))
        return false;
    SimState adopted = current;
    for (SimDisplayState &display : adopted.displays) {
        const SimDisplayState *saved = state.find(display.adapterIndex, display.displayIndex);
        // A display missing from the saved state keeps what the reset gave it, including its
        // configured overrides.
        if (!saved)
            continue;
        for (std::size_t i = 0; i < saved->overrides.size(); ++i) {
            const ModeTimingRecord &record = saved->overrides[i];
            const bool knownStandard = record.timingStandard == StandardCvt || record.timingStandard == StandardGtf
                || record.timingStandard == StandardDmt || record.timingStandard == StandardDetailed;
            if (!knownStandard || !isConsistent(fromDetailedRecord(record.detailedTiming))) {
                error = "an override that no driver would keep";
                return false;
            }
            // Each override is compared with the ones before it, which covers every pair once. The
            // lookups by mode rely on one entry per mode: setOverride, for instance, replaces or
            // erases only the first match.
            for (std::size_t j = 0; j < i; ++j) {
                if (sameMode(saved->overrides[j], modeOf(record))) {
                    error = "a mode with two overrides";
                    return false;
                }
            }
        }
        // The running timing is checked on its own, since it is a copy that may differ from the
        // list or have no entry there any more.
        if (saved->runningOverride && !isConsistent(fromDetailedRecord(saved->runningOverride->detailedTiming))) {
            error = "a running timing that no driver would keep";
            return false;
        }
        display.mode = saved->mode;
        display.runningOverride = saved->runningOverride;
        display.overrides = saved->overrides;
    }
    current = std::move(adopted);
    return true;
}

// Tells a wrong adapter from a wrong display. display is left untouched for an unknown adapter and
// null for an unknown display, so callers use it only after SimOk.
int32_t SimDriver::locate(int32_t adapterIndex, int32_t displayIndex, const SimDisplay *&display) const
{
    if (!config.adapter(adapterIndex))
        return SimBadAdapter;
    display = config.display(adapterIndex, displayIndex);
    return display ? SimOk : SimBadDisplay;
}

// Finds the state entry by both indices. Callers dereference the result without a test, which
// holds once locate or displayOfDevice has found the display and a reset has made an entry for
// each configured one.
SimDisplayState *SimDriver::stateOf(int32_t adapterIndex, int32_t displayIndex)
{
    return current.find(adapterIndex, displayIndex);
}

const SimDisplayState *SimDriver::stateOf(int32_t adapterIndex, int32_t displayIndex) const
{
    return current.find(adapterIndex, displayIndex);
}

int32_t SimDriver::adapterActive(int32_t adapterIndex, int32_t &active) const
{
    const SimAdapter *adapter = config.adapter(adapterIndex);
    if (!adapter)
        return SimBadAdapter;
    active = adapter->active ? 1 : 0;
    return SimOk;
}

int32_t SimDriver::adapterRecords(AdapterRecord *buffer, int32_t bufferSize) const
{
    // The size is worked out in 64 bits, so that a long adapter list cannot overflow before the
    // comparison with the caller's 32-bit size. The whole list has to fit: a shorter buffer is
    // refused before anything is written, and a null one is accepted only when there are no
    // adapters.
    const int64_t needed = int64_t(config.adapters.size()) * int64_t(sizeof(AdapterRecord));
    if (bufferSize < 0 || bufferSize < needed || (needed > 0 && !buffer))
        return SimBadArgument;
    for (std::size_t i = 0; i < config.adapters.size(); ++i) {
        const SimAdapter &adapter = config.adapters[i];
        AdapterRecord &record = buffer[i];
        std::memset(&record, 0, sizeof record);
        record.size = int32_t(sizeof(AdapterRecord));
        record.adapterIndex = adapter.adapterIndex;
        copyText(record.adapterName, sizeof record.adapterName, adapter.name);
        copyText(record.deviceName, sizeof record.deviceName, adapter.deviceName);
    }
    return SimOk;
}

int32_t SimDriver::displayRecords(int32_t adapterIndex, std::vector<DisplayRecord> &records) const
{
    const SimAdapter *adapter = config.adapter(adapterIndex);
    if (!adapter)
        return SimBadAdapter;
    records.clear();
    for (const SimDisplay &display : adapter->displays) {
        DisplayRecord record;
        std::memset(&record, 0, sizeof record);
        record.displayIndex = display.displayIndex;
        // The reported adapter index is a field of its own, so a topology can make it differ from
        // the adapter being asked. The other calls look displays up by the adapter that holds
        // them, not by this value.
        record.adapterIndex = display.recordAdapterIndex;
        copyText(record.monitorName, sizeof record.monitorName, display.monitorName);
        record.stateBits = display.stateBits;
        records.push_back(record);
    }
    return SimOk;
}

int32_t SimDriver::position(int32_t adapterIndex, int32_t displayIndex, int32_t &x, int32_t &y) const
{
    const SimDisplay *display = nullptr;
    if (const int32_t result = locate(adapterIndex, displayIndex, display); result != SimOk)
        return result;
    /* The desktop runs left to right in the driver's own order. */
    x = 0;
    y = 0;
    // x is the sum of the current widths of the displays before this one. In the default topology
    // the second display starts at 1920; once the first is switched to 1280x1024, it starts at
    // 1280.
    for (const SimDisplayState &state : current.displays) {
        if (state.adapterIndex == adapterIndex && state.displayIndex == displayIndex)
            return SimOk;
        x += state.mode.width;
    }
    return SimOk;
}

// A mode can run if the monitor supports it, an override defines it, or the display is already
// running it. The last case keeps a running mode valid after its override is removed.
bool SimDriver::canRun(const SimDisplay &display, const SimDisplayState &state, const SimMode &mode) const
{
    for (const SimMode &supported : display.supportedModes) {
        if (supported == mode)
            return true;
    }
    for (const ModeTimingRecord &record : state.overrides) {
        if (sameMode(record, mode))
            return true;
    }
    // The running rate is rounded to the nearest whole number here, not cut down as in
    // reportedRate, so a display at 59.94 counts as running 60.
    const SimMode running{state.mode.width, state.mode.height, int32_t(std::lround(state.mode.refreshRate))};
    if (running == mode)
        return true;
    return false;
}

/* A rate as the program may name it: the rate asked for (60), or the
 * whole rate the system reported for what the display really runs (59
 * for 59.94), which means the same mode. */
SimMode SimDriver::resolveRate(const SimDisplay &display, const SimDisplayState &state, SimMode mode) const
{
    // The rate as given wins when it can run, so a real 59 Hz mode is never taken for 60.
    // Otherwise, with a read-back of 60 to 59.94, a request for 59 matches the reported rate and
    // becomes 60, provided 60 can run. With no match the mode comes back unchanged, and the
    // caller's own canRun test refuses it.
    if (canRun(display, state, mode))
        return mode;
    for (const SimRateReadBack &readBack : display.readBacks) {
        const SimMode asked{mode.width, mode.height, readBack.asked};
        if (reportedRate(readBack.runs) == mode.refreshRate && canRun(display, state, asked))
            return asked;
    }
    return mode;
}

bool SimDriver::standardTiming(const SimMode &mode, int32_t &standard, DisplayTiming::Timing &timing)
{
    if (computedTiming(DisplayTiming::Standard::Dmt, mode, timing)) {
        standard = StandardDmt;
        return true;
    }
    standard = StandardCvt;
    return computedTiming(DisplayTiming::Standard::Cvt, mode, timing);
}

// Looks at the running timing first, then the override list, then the standard timing. If a mode
// was switched to with one override and the list then gets another for it, the answer stays the
// first until setMode is called again.
int32_t SimDriver::timingFor(int32_t adapterIndex, int32_t displayIndex, const ModeQueryRecord &query,
                             ModeTimingRecord &answer) const
{
    const SimDisplay *display = nullptr;
    if (const int32_t result = locate(adapterIndex, displayIndex, display); result != SimOk)
        return result;
    const SimDisplayState &state = *stateOf(adapterIndex, displayIndex);
    const SimMode mode = resolveRate(*display, state, SimMode{query.width, query.height, query.refreshRate});
    // The running mode's timing is the one it was switched with, which an
    // override written since does not change.
    if (runs(*display, state, mode)) {
        if (state.runningOverride) {
            answer = *state.runningOverride;
            return SimOk;
        }
        // The mode runs without an override it was switched with, so the standard timing is the
        // answer even if the list has since gained an entry for it.
        return ownTiming(*display, state, mode, answer);
    }
    for (const ModeTimingRecord &record : state.overrides) {
        if (sameMode(record, mode)) {
            answer = record;
            return SimOk;
        }
    }
    return ownTiming(*display, state, mode, answer);
}

bool SimDriver::runs(const SimDisplay &display, const SimDisplayState &state, const SimMode &mode)
{
    if (state.mode.width != mode.width || state.mode.height != mode.height)
        return false;
    // A read-back match needs both the rate asked for and the exact rate running: 60 matches a
    // display at 59.94 only if the display has that pair. The final comparison covers rates
    // without a read-back.
    for (const SimRateReadBack &readBack : display.readBacks) {
        if (readBack.asked == mode.refreshRate && readBack.runs == state.mode.refreshRate)
            return true;
    }
    return state.mode.refreshRate == float(mode.refreshRate);
}

int32_t SimDriver::ownTiming(const SimDisplay &display, const SimDisplayState &state, const SimMode &mode,
                             ModeTimingRecord &answer) const
{
    int32_t standard = 0;
    DisplayTiming::Timing timing;
    DetailedTimingRecord detailed;
    // The mode must be runnable, have a DMT or CVT timing and fit the detailed record. answer is
    // written only after all three hold, so a refusal leaves the caller's record alone.
    if (!canRun(display, state, mode) || !standardTiming(mode, standard, timing)
        || !toDetailedRecord(timing, detailed))
        return SimNotSupported;
    answer = ModeTimingRecord{};
    answer.timingStandard = standard;
    answer.possibleStandards = standard;
    answer.refreshRate = mode.refreshRate;
    answer.width = mode.width;
    answer.height = mode.height;
    answer.detailedTiming = detailed;
    return SimOk;
}

// Checks an override and builds the record to keep. For CVT, GTF and DMT the timing is computed
// from the mode and any detailed timing the caller sent is ignored; for StandardDetailed the
// caller's timing is used once it proves consistent. StandardRemove has to be handled before this
// call, as it is not among the accepted standards.
int32_t SimDriver::checkOverride(const SimDisplay &display, const ModeTimingRecord &record,
                                 ModeTimingRecord &stored) const
{
    if (record.width <= 0 || record.height <= 0 || record.refreshRate <= 0)
        return SimBadArgument;

    DisplayTiming::Timing timing;
    bool computed = false;
    switch (record.timingStandard) {
    case StandardCvt:
        computed = computedTiming(DisplayTiming::Standard::Cvt, modeOf(record), timing);
        break;
    case StandardGtf:
        computed = computedTiming(DisplayTiming::Standard::Gtf, modeOf(record), timing);
        break;
    case StandardDmt:
        computed = computedTiming(DisplayTiming::Standard::Dmt, modeOf(record), timing);
        break;
    case StandardDetailed:
        timing = fromDetailedRecord(record.detailedTiming);
        computed = isConsistent(timing);
        break;
    default:
        return SimBadArgument;
    }
    if (!computed)
        return SimNotSupported;
    // The range test runs on the timing itself, not the nominal rate, so an interlaced timing is
    // judged by its field rate. It applies to computed and detailed timings alike.
    if (!withinLimits(timing, display.limits))
        return SimOutOfRange;

    // The stored record starts from a newly built one and takes over only chosen fields. For a
    // detailed timing the size is set and the reserved bytes are cleared, so the caller's values
    // there do not enter the list.
    stored = standardOverrideRecord(record.timingStandard, record.width, record.height, record.refreshRate);
    stored.possibleStandards = record.possibleStandards;
    if (record.timingStandard == StandardDetailed) {
        stored.detailedTiming = record.detailedTiming;
        stored.detailedTiming.size = kDetailedTimingSize;
        std::memset(stored.detailedTiming.reserved, 0, sizeof stored.detailedTiming.reserved);
        return SimOk;
    }
    return toDetailedRecord(timing, stored.detailedTiming) ? SimOk : SimNotSupported;
}

// Adds, replaces or removes the override of one mode. The running mode and its timing stay as they
// are in all three cases; a later setMode picks up the change.
int32_t SimDriver::setOverride(int32_t adapterIndex, int32_t displayIndex, const ModeTimingRecord &record)
{
    const SimDisplay *display = nullptr;
    if (const int32_t result = locate(adapterIndex, displayIndex, display); result != SimOk)
        return result;
    std::vector<ModeTimingRecord> &list = stateOf(adapterIndex, displayIndex)->overrides;
    const SimMode mode = modeOf(record);
    auto existing = list.begin();
    while (existing != list.end() && !sameMode(*existing, mode))
        ++existing;

    // Removal comes before checkOverride, as it needs only the mode: neither the timing nor the
    // monitor's range matters. Removing a mode without an entry gives SimNotFound.
    if (record.timingStandard == StandardRemove) {
        if (existing == list.end())
            return SimNotFound;
        list.erase(existing);
        return SimOk;
    }

    ModeTimingRecord stored;
    if (const int32_t result = checkOverride(*display, record, stored); result != SimOk)
        return result;
    // Replacing comes before the capacity test, so an override can still be changed in a full
    // list; only a new mode can get SimListFull.
    if (existing != list.end()) {
        *existing = stored;
        return SimOk;
    }
    if (list.size() >= std::size_t(kMaxOverrides))
        return SimListFull;
    list.push_back(stored);
    return SimOk;
}

int32_t SimDriver::overrides(int32_t adapterIndex, int32_t displayIndex, std::vector<ModeTimingRecord> &list) const
{
    const SimDisplay *display = nullptr;
    if (const int32_t result = locate(adapterIndex, displayIndex, display); result != SimOk)
        return result;
    list = stateOf(adapterIndex, displayIndex)->overrides;
    return SimOk;
}

ModeRecord SimDriver::modeRecord(int32_t adapterIndex, const SimDisplay &display, const SimDisplayState &state,
                                 const SimMode &mode) const
{
    namespace Layout = SimModeRecordLayout;
    ModeRecord record;
    std::memset(&record, 0, sizeof record);
    int32_t x = 0;
    int32_t y = 0;
    position(adapterIndex, display.displayIndex, x, y);
    putInt(record, Layout::kSize, int32_t(sizeof(ModeRecord)));
    putInt(record, Layout::kAdapterIndex, adapterIndex);
    putInt(record, Layout::kDisplayIndex, display.displayIndex);
    putInt(record, Layout::kPositionX, x);
    putInt(record, Layout::kPositionY, y);
    putInt(record, Layout::kBitsPerPixel, state.mode.bitsPerPixel);
    putInt(record, Layout::kPixelFormat, kPixelFormatRgb888);
    putInt(record, Layout::kOrientation, 0);
    putInt(record, Layout::kScaling, kScalingPreserveAspect);
    putInt(record, Layout::kColourSpace, kColourSpaceStandard);
    record.width = mode.width;
    record.height = mode.height;
    record.refreshRate = float(mode.refreshRate);
    // A listed mode shows the rate the display would really run, so a supported 60 appears as
    // 59.94 when the display has that read-back. The pairs go by rate alone and apply to every
    // resolution of the display.
    for (const SimRateReadBack &readBack : display.readBacks) {
        if (readBack.asked == mode.refreshRate)
            record.refreshRate = readBack.runs;
    }
    return record;
}

int32_t SimDriver::modes(int32_t adapterIndex, int32_t displayIndex, std::vector<ModeRecord> &list) const
{
    const SimDisplay *display = nullptr;
    if (const int32_t result = locate(adapterIndex, displayIndex, display); result != SimOk)
        return result;
    const SimDisplayState &state = *stateOf(adapterIndex, displayIndex);

    list.clear();
    // The running mode comes first. SimMode holds whole rates only, so the record is made with 0
    // and then given the exact running rate. The same mode can follow again among the supported
    // modes or the overrides.
    ModeRecord running = modeRecord(adapterIndex, *display, state, SimMode{state.mode.width, state.mode.height, 0});
    running.refreshRate = state.mode.refreshRate;
    list.push_back(running);
    for (const SimMode &mode : display->supportedModes)
        list.push_back(modeRecord(adapterIndex, *display, state, mode));
    for (const ModeTimingRecord &record : state.overrides)
        list.push_back(modeRecord(adapterIndex, *display, state, modeOf(record)));
    return SimOk;
}

int32_t SimDriver::setMode(int32_t adapterIndex, int32_t displayIndex, const ModeRecord &mode)
{
    const SimDisplay *display = nullptr;
    if (const int32_t result = locate(adapterIndex, displayIndex, display); result != SimOk)
        return result;
    // The finite test is needed for NaN, which would pass both comparisons. The upper bound also
    // keeps the rounded rate well inside an int32_t.
    if (!std::isfinite(mode.refreshRate) || mode.refreshRate <= 0.0f || mode.refreshRate > 1000.0f)
        return SimBadArgument;
    SimDisplayState &state = *stateOf(adapterIndex, displayIndex);
    // Rounding takes a read-back rate to the one asked for, 59.94 to 60, and resolveRate does the
    // same for the cut-down 59. A rate from modes or from settings can thus be handed back.
    const SimMode asked = resolveRate(*display, state,
                                      SimMode{mode.width, mode.height, int32_t(std::lround(mode.refreshRate))});
    if (!canRun(*display, state, asked))
        return SimNotSupported;

    state.mode.width = asked.width;
    state.mode.height = asked.height;
    state.mode.refreshRate = float(asked.refreshRate);
    // The old running timing is dropped first, so a mode without an override does not inherit it.
    // The override found is copied, which also lets a switch to the mode already running take up a
    // newly written one.
    state.runningOverride.reset();
    for (const ModeTimingRecord &record : state.overrides) {
        if (sameMode(record, asked))
            state.runningOverride = record;
    }
    // The read-back is applied last and looked up by the rate asked for, so the state ends with
    // the rate the hardware runs while the override was matched by the whole rate.
    for (const SimRateReadBack &readBack : display->readBacks) {
        if (readBack.asked == asked.refreshRate)
            state.mode.refreshRate = readBack.runs;
    }
    return SimOk;
}

const SimDisplay *SimDriver::displayOfDevice(const std::string &deviceName, int32_t &adapterIndex) const
{
    for (const SimAdapter &adapter : config.adapters) {
        if (!adapter.active || adapter.deviceName != deviceName)
            continue;
        for (const SimDisplay &display : adapter.displays) {
            // Every bit of DisplayStateListed has to be set; a display with only some of them is
            // passed over, and the search goes on to the next display or adapter.
            if ((display.stateBits & DisplayStateListed) != DisplayStateListed)
                continue;
            adapterIndex = adapter.adapterIndex;
            return &display;
        }
    }
    return nullptr;
}

int32_t SimDriver::settings(const std::string &deviceName, SimRunningMode &mode) const
{
    int32_t adapterIndex = 0;
    const SimDisplay *display = displayOfDevice(deviceName, adapterIndex);
    if (!display)
        return SimNotFound;
    mode = stateOf(adapterIndex, display->displayIndex)->mode;
    // Only the caller's copy gets the whole rate. The stored state keeps 59.94, which runs needs
    // for its exact comparison.
    mode.refreshRate = float(reportedRate(mode.refreshRate));
    return SimOk;
}

int32_t SimDriver::monitorEdid(const std::string &deviceName, const std::vector<uint8_t> *&edid) const
{
    int32_t adapterIndex = 0;
    const SimDisplay *display = displayOfDevice(deviceName, adapterIndex);
    if (!display)
        return SimNotFound;
    // The pointer leads into the driver's own topology, so the caller must not free it or use it
    // after the driver is gone. The data may be empty even with SimOk.
    edid = &display->edid;
    return SimOk;
}
