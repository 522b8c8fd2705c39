/* SPDX-License-Identifier: MIT */
#include "SimState.h"

#include "SimJsonReader.h"

#include "timing/Timing.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

using nlohmann::json;

namespace {

// Converts the driver's state to JSON text and back. stateToText nests the writers for displays,
// modes, overrides and timings; stateFromText checks the format string and then runs the matching
// readers, which share one error string, so a failure at any depth stops the rest. The writers and
// readers have to agree on member names, since the nested readers refuse both missing and unknown
// members. The caller's state is replaced only when the whole text has been accepted.
constexpr const char *kFormat = "tarnix-vrelsim state 1";
constexpr int32_t kMaxPixels = DisplayTiming::kRecordMaxField;

// The order is a contract: timingToJson lists its values in it, readTiming picks them by index,
// and the first and last entries are the unsigned ones.
const char *const kTimingKeys[] = {"flags",  "hTotal",   "hDisplay",   "hSyncStart", "hSyncWidth",
                                   "vTotal", "vDisplay", "vSyncStart", "vSyncWidth", "pixelClock"};

/* The writers set member by member: a brace list builds a pair array for
 * every member and copies each nested object again, and the library
 * writes this text on every change. */
json timingToJson(const DetailedTimingRecord &timing)
{
    const int64_t values[] = {timing.timingFlags, timing.hTotal,    timing.hDisplay, timing.hSyncStart,
                              timing.hSyncWidth,  timing.vTotal,    timing.vDisplay, timing.vSyncStart,
                              timing.vSyncWidth,  timing.pixelClock};
    // Only the count is checked here; two values swapped in the list would still compile and be
    // stored under each other's names.
    static_assert(std::size(values) == std::size(kTimingKeys), "a value for every timing member");
    json object = json::object();
    for (std::size_t i = 0; i < std::size(kTimingKeys); ++i)
        object[kTimingKeys[i]] = values[i];
    return object;
}

json overrideToJson(const ModeTimingRecord &record)
{
    json object = json::object();
    object["standard"] = record.timingStandard;
    object["possibleStandards"] = record.possibleStandards;
    object["refreshRate"] = record.refreshRate;
    object["width"] = record.width;
    object["height"] = record.height;
    object["timing"] = timingToJson(record.detailedTiming);
    return object;
}

json modeToJson(const SimRunningMode &mode)
{
    json object = json::object();
    object["width"] = mode.width;
    object["height"] = mode.height;
    // The float is widened for JSON, and narrowing it again on reading gives back the same value,
    // so a rate such as 59.94 survives saving and loading.
    object["refreshRate"] = mode.refreshRate;
    object["bitsPerPixel"] = mode.bitsPerPixel;
    return object;
}

/* The driver writes these members and nothing else, so each is required. */
DetailedTimingRecord readTiming(const json &value, const std::string &path, std::string &error)
{
    // Zeroed, because readInt leaves its output alone on an error and the record below is filled
    // in regardless.
    int32_t values[std::size(kTimingKeys)] = {};
    SimJsonReader reader(value, path, error);
    for (std::size_t i = 0; i < std::size(kTimingKeys); ++i) {
        // The flags and the pixel clock are unsigned 16-bit fields, the rest signed. A value of
        // 40000 is thus accepted for pixelClock but refused for hTotal, and the casts below lose
        // nothing.
        const bool unsignedField = i == 0 || i + 1 == std::size(kTimingKeys);
        reader.readInt(kTimingKeys[i], values[i], true, unsignedField ? 0 : INT16_MIN,
                       unsignedField ? UINT16_MAX : INT16_MAX);
    }
    reader.rejectUnknownMembers();
    DetailedTimingRecord timing{};
    // The size is not in the file, so it has to be set here.
    timing.size = kDetailedTimingSize;
    timing.timingFlags = uint16_t(values[0]);
    timing.hTotal = int16_t(values[1]);
    timing.hDisplay = int16_t(values[2]);
    timing.hSyncStart = int16_t(values[3]);
    timing.hSyncWidth = int16_t(values[4]);
    timing.vTotal = int16_t(values[5]);
    timing.vDisplay = int16_t(values[6]);
    timing.vSyncStart = int16_t(values[7]);
    timing.vSyncWidth = int16_t(values[8]);
    timing.pixelClock = uint16_t(values[9]);
    return timing;
}

ModeTimingRecord readOverride(const json &value, const std::string &path, std::string &error)
{
    // After an error the record comes back partly filled; callers go by the error string, not by
    // the record.
    ModeTimingRecord record{};
    SimJsonReader reader(value, path, error);
    reader.readInt("standard", record.timingStandard, true);
    reader.readInt("possibleStandards", record.possibleStandards, true);
    reader.readInt("refreshRate", record.refreshRate, true);
    reader.readInt("width", record.width, true);
    reader.readInt("height", record.height, true);
    // The nested reader writes to the same error string, so a bad timing also silences the check
    // for unknown members below.
    if (const json *timing = reader.find("timing", true))
        record.detailedTiming = readTiming(*timing, reader.member("timing"), error);
    reader.rejectUnknownMembers();
    return record;
}

SimRunningMode readRunningMode(const json &value, const std::string &path, std::string &error)
{
    SimRunningMode mode;
    SimJsonReader reader(value, path, error);
    reader.readInt("width", mode.width, true, 1, kMaxPixels);
    reader.readInt("height", mode.height, true, 1, kMaxPixels);
    double rate = 0;
    reader.readNumber("refreshRate", rate, true, 0, 1000);
    // The range of readNumber includes its lower bound, so a rate of exactly 0 has to be refused
    // separately.
    if (reader.ok() && rate <= 0)
        reader.fail(reader.member("refreshRate"), "must be above 0");
    mode.refreshRate = float(rate);
    reader.readInt("bitsPerPixel", mode.bitsPerPixel, true, 1, 64);
    reader.rejectUnknownMembers();
    return mode;
}

SimDisplayState readDisplay(const json &value, const std::string &path, std::string &error)
{
    SimDisplayState display;
    SimJsonReader reader(value, path, error);
    reader.readInt("adapter", display.adapterIndex, true, 0, INT32_MAX);
    reader.readInt("display", display.displayIndex, true, 0, INT32_MAX);
    if (const json *mode = reader.find("mode", true))
        display.mode = readRunningMode(*mode, reader.member("mode"), error);
    const json *overrides = reader.readArray("overrides", true);
    // Checked before any element is read: once the error is set, readList gets no array and builds
    // nothing.
    if (overrides && overrides->size() > std::size_t(kMaxOverrides))
        reader.fail(reader.member("overrides"), "holds more than " + std::to_string(kMaxOverrides));
    readList(reader, "overrides", display.overrides, error, readOverride);
    // Older state files have none: the display ran its own timing.
    if (const json *running = reader.find("runningOverride", false))
        display.runningOverride = readOverride(*running, reader.member("runningOverride"), error);
    // Has to follow the optional runningOverride lookup, or a file that holds one would be refused
    // for an unknown member.
    reader.rejectUnknownMembers();
    return display;
}

} // namespace

// Returns the first match, which the duplicate check in stateFromText relies on. The pointer goes
// into the vector and is invalid once displays grows.
SimDisplayState *SimState::find(int32_t adapterIndex, int32_t displayIndex)
{
    for (SimDisplayState &display : displays) {
        if (display.adapterIndex == adapterIndex && display.displayIndex == displayIndex)
            return &display;
    }
    return nullptr;
}

const SimDisplayState *SimState::find(int32_t adapterIndex, int32_t displayIndex) const
{
    // The cast is sound because the other overload changes nothing, and the result is const again
    // on return.
    return const_cast<SimState *>(this)->find(adapterIndex, displayIndex);
}

std::string stateToText(const SimState &state)
{
    json document = json::object();
    document["format"] = kFormat;
    json &displays = document["displays"] = json::array();
    for (const SimDisplayState &display : state.displays) {
        json entry = json::object();
        entry["adapter"] = display.adapterIndex;
        entry["display"] = display.displayIndex;
        entry["mode"] = modeToJson(display.mode);
        // Left out when there is none, which readDisplay takes as an absent value.
        if (display.runningOverride)
            entry["runningOverride"] = overrideToJson(*display.runningOverride);
        // The reference points into entry, so the array is filled before entry is moved into the
        // list.
        json &overrides = entry["overrides"] = json::array();
        for (const ModeTimingRecord &record : display.overrides)
            overrides.push_back(overrideToJson(record));
        displays.push_back(std::move(entry));
    }
    return document.dump(2) + "\n";
}

bool stateFromText(const std::string &text, SimState &state, std::string &error)
{
    // A message left from an earlier call would make every reader below believe it had already
    // failed.
    error.clear();
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    const auto format = document.is_object() ? document.find("format") : document.end();
    // The order matters: the iterator may be dereferenced only once it is known not to be the end.
    if (!document.is_object() || format == document.end() || *format != kFormat) {
        error = "not a tarnix-vrelsim state file";
        return false;
    }
    /* Other members at the top are let be, as they always were: refusing
     * them would set every override the user wrote aside. */
    SimJsonReader reader(document, "state", error);
    SimState result;
    // readList treats its array as optional, so this call is what makes a missing displays member
    // an error.
    if (reader.readArray("displays", true))
        readList(reader, "displays", result.displays, error, readDisplay);
    for (std::size_t i = 0; error.empty() && i < result.displays.size(); ++i) {
        const SimDisplayState &display = result.displays[i];
        // An entry that is not its own first match repeats an earlier one. With displays (0,0),
        // (0,1), (0,0), the third finds the first, and the error names state.displays[2].
        if (result.find(display.adapterIndex, display.displayIndex) != &display)
            reader.fail(indexedPath(reader.member("displays"), i), "lists a display a second time");
    }
    if (!error.empty())
        return false;
    state = std::move(result);
    return true;
}
