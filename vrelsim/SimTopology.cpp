/* SPDX-License-Identifier: MIT */
#include "SimTopology.h"

#include "SimBuiltInTopology.h"
#include "SimEdidSource.h"
#include "SimJsonReader.h"
#include "VrelRecords.h"
#include "timing/DriverCodeNames.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

using nlohmann::json;

namespace {

// Turns a JSON description of adapters, displays and planned failures into a SimTopology, and
// looks adapters and displays up in it. loadTopology reads the file and parseTopology walks the
// document from adapters down to displays, modes and overrides. The readers share one error
// string: they return a value even after a failure, so a result counts only while error is empty.
// Values that refer to each other, such as indexes, are checked once the whole document has been
// read. The caller's topology is replaced only on success.
constexpr const char *kEntryPointNames[] = {
#define VRELSIM_ENTRY_POINT_NAME(name) #name,
    VREL_ENTRY_POINTS(VRELSIM_ENTRY_POINT_NAME)
#undef VRELSIM_ENTRY_POINT_NAME
        "Vrel_Posix_DisplaySettings_Get",
        "Vrel_Posix_Monitor_Edid_Get",
};

/* The longest file name a topology may give, far beyond any system's. */
constexpr std::size_t kMaxFileNameText = 4096;

/* A mode the driver's records can carry, and the record's largest clock
 * in the kHz people write. */
constexpr int32_t kMaxPixels = DisplayTiming::kRecordMaxField;
constexpr int32_t kMaxPixelClockKHz = int32_t(DisplayTiming::kRecordMaxClockSteps
                                              * (DisplayTiming::kRecordClockStepHz / 1000));

// Has the signature readList expects of an element reader: it returns the mode in any case and
// reports trouble through error alone.
SimMode readMode(const json &value, const std::string &path, std::string &error)
{
    SimMode mode;
    SimJsonReader reader(value, path, error);
    reader.readInt("width", mode.width, true, 1, kMaxPixels);
    reader.readInt("height", mode.height, true, 1, kMaxPixels);
    reader.readInt("refreshRate", mode.refreshRate, true, 1, 1000);
    // Comes after the reads, here and in the other readers: the call names no members, so the
    // reader can tell the known ones only by what was asked for before.
    reader.rejectUnknownMembers();
    return mode;
}

SimRunningMode readRunningMode(const json &value, const std::string &path, std::string &error)
{
    SimRunningMode mode;
    SimJsonReader reader(value, path, error);
    reader.readInt("width", mode.width, true, 1, kMaxPixels);
    reader.readInt("height", mode.height, true, 1, kMaxPixels);
    // The running rate may be fractional, such as 59.94, unlike the whole rates of supported
    // modes. It is read as a double and narrowed to the float the mode holds.
    double rate = 0;
    reader.readNumber("refreshRate", rate, true, 1, 1000);
    mode.refreshRate = float(rate);
    reader.readInt("bitsPerPixel", mode.bitsPerPixel, false, 1, 64);
    reader.rejectUnknownMembers();
    return mode;
}

// An absent range leaves low and high at the caller's defaults. Both bounds must be given
// together: [48, 75] and [60, 60] pass, while [75, 48] and [0, 75] are refused.
void readRange(SimJsonReader &limits, const char *key, double &low, double &high)
{
    const json *range = limits.readArray(key, false);
    if (!range)
        return;
    const bool numbers = range->size() == 2 && (*range)[0].is_number() && (*range)[1].is_number();
    if (!numbers) {
        limits.fail(limits.member(key), "must be [lowest, highest]");
        return;
    }
    low = (*range)[0].get<double>();
    high = (*range)[1].get<double>();
    // The values are already stored at this point, so after a failure low and high may hold a
    // refused range; the error keeps it from being used.
    if (!std::isfinite(low) || !std::isfinite(high) || low <= 0 || high < low)
        limits.fail(limits.member(key), "must be two positive numbers, the lower first");
}

// Each limit is optional, and one that is left out keeps the default of SimRangeLimits.
SimRangeLimits readLimits(const json &value, const std::string &path, std::string &error)
{
    SimRangeLimits limits;
    SimJsonReader reader(value, path, error);
    readRange(reader, "verticalHz", limits.minVerticalHz, limits.maxVerticalHz);
    readRange(reader, "horizontalKHz", limits.minHorizontalKHz, limits.maxHorizontalKHz);
    reader.readNumber("maxPixelClockMHz", limits.maxPixelClockMHz, false, 1, 10000);
    reader.rejectUnknownMembers();
    return limits;
}

/* A detailed timing as people write it: positions, clock in kHz. */
bool readDetailedTiming(const json &value, const std::string &path, std::string &error, ModeTimingRecord &record)
{
    DisplayTiming::Timing timing;
    SimJsonReader reader(value, path, error);
    reader.readInt("hTotal", timing.hTotal, true, 1, kMaxPixels);
    reader.readInt("hDisplay", timing.hDisplay, true, 1, kMaxPixels);
    reader.readInt("hSyncStart", timing.hSyncStart, true, 1, kMaxPixels);
    reader.readInt("hSyncWidth", timing.hSyncWidth, true, 1, kMaxPixels);
    reader.readInt("vTotal", timing.vTotal, true, 1, kMaxPixels);
    reader.readInt("vDisplay", timing.vDisplay, true, 1, kMaxPixels);
    reader.readInt("vSyncStart", timing.vSyncStart, true, 1, kMaxPixels);
    reader.readInt("vSyncWidth", timing.vSyncWidth, true, 1, kMaxPixels);
    int32_t clock = 0;
    reader.readInt("pixelClockKHz", clock, true, 1, kMaxPixelClockKHz);
    // People write kHz and the library counts Hz: 74250 becomes 74250000.
    timing.pixelClockHz = uint64_t(clock) * 1000;
    reader.readBool("interlaced", timing.interlaced, false);
    reader.rejectUnknownMembers();
    // A member that is missing or out of range leaves the timing incomplete, and no record may be
    // built from it.
    if (!reader.ok())
        return false;
    /* The record the program writes for the same timing, its rate too:
     * for an interlaced one the frame rate (1080i at 74.25 MHz: 30), so
     * that an override listed here and the program's own record of it
     * name the same mode. */
    if (!buildDetailedOverride(timing, record)) {
        reader.fail(path, "does not fit the driver's timing record");
        return false;
    }
    return true;
}

// The standard decides which other members belong to the entry: a detailed override takes its
// values from "timing", the others give width, height and refresh rate directly.
SimInitialOverride readOverride(const json &value, const std::string &path, std::string &error)
{
    SimInitialOverride entry;
    ModeTimingRecord &record = entry.record;
    record.detailedTiming.size = kDetailedTimingSize;
    SimJsonReader reader(value, path, error);
    std::string standard;
    reader.readText("standard", standard, true, 16);
    if (reader.ok() && !DisplayTiming::overrideCodeFromKey(standard, record.timingStandard))
        reader.fail(reader.member("standard"), "must be " + DisplayTiming::overrideKeysText());
    // Without a valid standard it is unknown which members to expect, so reading on would only
    // bury the real error under others.
    if (!reader.ok())
        return entry;
    if (record.timingStandard == StandardDetailed) {
        const json *timing = reader.find("timing", true);
        if (timing)
            readDetailedTiming(*timing, reader.member("timing"), error, record);
    } else {
        reader.readInt("width", record.width, true, 1, kMaxPixels);
        reader.readInt("height", record.height, true, 1, kMaxPixels);
        reader.readInt("refreshRate", record.refreshRate, true, 1, 1000);
    }
    reader.rejectUnknownMembers();
    return entry;
}

// Without "state" the caller's bits stay as they are; a list replaces them entirely, so an empty
// list clears both. Naming a flag twice changes nothing, as the bits are combined with OR.
bool readStateBits(SimJsonReader &reader, uint32_t &bits)
{
    const json *state = reader.readArray("state", false);
    // A missing member and one that is not an array both give null here; reader.ok() tells them
    // apart.
    if (!state)
        return reader.ok();
    bits = 0;
    for (const json &flag : *state) {
        if (flag == "connected")
            bits |= DisplayStateConnected;
        else if (flag == "mapped")
            bits |= DisplayStateMapped;
        else {
            reader.fail(reader.member("state"), "may hold only \"connected\" and \"mapped\"");
            return false;
        }
    }
    return true;
}

SimRateReadBack readReadBack(const json &value, const std::string &path, std::string &error)
{
    SimRateReadBack readBack;
    SimJsonReader reader(value, path, error);
    reader.readInt("asked", readBack.asked, true, 1, 1000);
    double runs = 0;
    reader.readNumber("runs", runs, true, 1, 1000);
    // The rate asked for is a whole number but the one it runs at may be fractional, for example
    // 59.94 for 60.
    readBack.runs = float(runs);
    reader.rejectUnknownMembers();
    return readBack;
}

/* The monitor's EDID: hex digits in "edid", or a file named by "edidFile"
 * in the topology's directory. */
void readEdid(SimJsonReader &reader, const std::string &directory, std::vector<uint8_t> &edid)
{
    const bool inHex = reader.find("edid", false) != nullptr;
    const bool inFile = reader.find("edidFile", false) != nullptr;
    // Checked before either is read, so that neither source silently wins over the other.
    if (inHex && inFile) {
        reader.fail(reader.member("edidFile"), "cannot stand beside \"edid\": give the EDID one way");
        return;
    }
    std::string text;
    std::string problem;
    if (inHex) {
        reader.readText("edid", text, true, SimEdidSource::maxHexText() + 1);
        if (reader.ok() && !SimEdidSource::fromHex(text, edid, problem))
            reader.fail(reader.member("edid"), problem);
    } else if (inFile) {
        reader.readText("edidFile", text, true, kMaxFileNameText);
        // The tests run from the cheapest to the one that opens the file, and the first that fails
        // gives the message. An empty directory means the text came from no file, so a relative
        // name has nothing to start from.
        if (reader.ok() && text.empty())
            reader.fail(reader.member("edidFile"), "names no file");
        else if (reader.ok() && directory.empty())
            reader.fail(reader.member("edidFile"), "names a file, but the topology was read from no file to find it beside");
        else if (reader.ok() && !SimEdidSource::fromFile((std::filesystem::path(directory) / text).string(), edid, problem))
            reader.fail(reader.member("edidFile"), problem);
    }
}

// Reads one display with its modes, limits, overrides and EDID. adapterIndex and defaultIndex are
// what the two indexes fall back to when the entry does not give them.
SimDisplay readDisplay(const json &value, const std::string &path, std::string &error, int32_t adapterIndex,
                       int32_t defaultIndex, const std::string &directory)
{
    SimDisplay display;
    // Set before the reads below, which leave an optional member's default in place when it is
    // absent.
    display.displayIndex = defaultIndex;
    display.recordAdapterIndex = adapterIndex;
    SimJsonReader reader(value, path, error);
    reader.readInt("index", display.displayIndex, false, 0, INT32_MAX);
    reader.readInt("recordAdapterIndex", display.recordAdapterIndex, false);
    // The bound is the size of the field in the driver's record that has to hold the name.
    reader.readText("monitorName", display.monitorName, false, sizeof(DisplayRecord::monitorName));
    // The result can be ignored, since a failure is already kept in error and ends the parse.
    readStateBits(reader, display.stateBits);
    if (const json *mode = reader.find("currentMode", true))
        display.initialMode = readRunningMode(*mode, reader.member("currentMode"), error);
    readList(reader, "supportedModes", display.supportedModes, error, readMode);
    readList(reader, "refreshReadBack", display.readBacks, error, readReadBack);
    if (const json *limits = reader.find("rangeLimits", false))
        display.limits = readLimits(*limits, reader.member("rangeLimits"), error);
    readList(reader, "overrides", display.initialOverrides, error, readOverride);
    readEdid(reader, directory, display.edid);
    reader.rejectUnknownMembers();
    // Counted only after a clean read, so that an error within one override is not hidden by this
    // one.
    if (reader.ok() && display.initialOverrides.size() > std::size_t(kMaxOverrides))
        reader.fail(reader.member("overrides"), "holds more than " + std::to_string(kMaxOverrides));
    return display;
}

// nextDisplayIndex runs on from one adapter to the next: when the first adapter has displays 0 and
// 1, the first display of the second gets 2. An explicit index moves it too, so after a display
// given index 5 the next default is 6.
SimAdapter readAdapter(const json &value, const std::string &path, std::string &error, int32_t defaultIndex,
                       int32_t &nextDisplayIndex, const std::string &directory)
{
    SimAdapter adapter;
    adapter.adapterIndex = defaultIndex;
    SimJsonReader reader(value, path, error);
    // Has to be read before the displays, which take the adapter's final index as the default of
    // their recordAdapterIndex.
    reader.readInt("index", adapter.adapterIndex, false, 0, INT32_MAX);
    reader.readText("name", adapter.name, true, sizeof(AdapterRecord::adapterName));
    reader.readText("deviceName", adapter.deviceName, true, sizeof(AdapterRecord::deviceName));
    reader.readBool("active", adapter.active, false);
    const json *displays = reader.readArray("displays", false);
    // Stops at the first error, so the message names the first bad display. Without a "displays"
    // array the pointer is null and the adapter has none.
    for (std::size_t i = 0; displays && i < displays->size() && error.empty(); ++i) {
        adapter.displays.push_back(readDisplay((*displays)[i], indexedPath(reader.member("displays"), i), error,
                                               adapter.adapterIndex, nextDisplayIndex, directory));
        /* After the highest index there is none left to give: a display
         * without one then repeats it, which the uniqueness check refuses. */
        const int32_t last = adapter.displays.back().displayIndex;
        nextDisplayIndex = last < INT32_MAX ? last + 1 : last;
    }
    reader.rejectUnknownMembers();
    return adapter;
}

SimFailure readFailure(const json &value, const std::string &path, std::string &error)
{
    SimFailure failure;
    SimJsonReader reader(value, path, error);
    reader.readText("entryPoint", failure.entryPoint, true, 64);
    reader.readInt("code", failure.code, true);
    // Calls are counted from 1, so 0 is refused. Left out, it keeps the default of SimFailure.
    reader.readInt("fromCall", failure.fromCall, false, 1, INT32_MAX);
    reader.rejectUnknownMembers();
    // A misspelt name would otherwise be accepted and the failure would never match a call.
    if (reader.ok() && !isEntryPointName(failure.entryPoint))
        reader.fail(reader.member("entryPoint"), "\"" + failure.entryPoint + "\" is not an entry point");
    if (reader.ok() && failure.code == 0)
        reader.fail(reader.member("code"), "must not be 0, which means success");
    return failure;
}

// Adapter indexes must differ across the topology, display indexes only within one adapter.
// Defaults can clash with given values: if the first adapter is given index 1 and the second has
// none, the second also gets 1 from its position and is refused.
bool checkUniqueIndexes(const SimTopology &topology, std::string &error)
{
    std::set<int32_t> adapters;
    for (const SimAdapter &adapter : topology.adapters) {
        if (!adapters.insert(adapter.adapterIndex).second) {
            error = "adapter index " + std::to_string(adapter.adapterIndex) + " is used twice";
            return false;
        }
        // A new set for each adapter, so that two adapters may both have a display 0.
        std::set<int32_t> displays;
        for (const SimDisplay &display : adapter.displays) {
            if (!displays.insert(display.displayIndex).second) {
                error = "display index " + std::to_string(display.displayIndex) + " is used twice on adapter "
                    + std::to_string(adapter.adapterIndex);
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The pointer leads into the adapters vector and holds only until that vector is changed or the
// topology goes away. An unknown index gives null.
const SimAdapter *SimTopology::adapter(int32_t adapterIndex) const
{
    for (const SimAdapter &candidate : adapters) {
        if (candidate.adapterIndex == adapterIndex)
            return &candidate;
    }
    return nullptr;
}

// Null stands both for an unknown adapter and for a display the adapter does not have. It compares
// displayIndex, not the recordAdapterIndex a display may carry.
const SimDisplay *SimTopology::display(int32_t adapterIndex, int32_t displayIndex) const
{
    const SimAdapter *owner = adapter(adapterIndex);
    if (!owner)
        return nullptr;
    for (const SimDisplay &candidate : owner->displays) {
        if (candidate.displayIndex == displayIndex)
            return &candidate;
    }
    return nullptr;
}

// The match is exact, including case, against the names made from VREL_ENTRY_POINTS and the two
// Posix ones added by hand.
bool isEntryPointName(const std::string &name)
{
    for (const char *known : kEntryPointNames) {
        if (name == known)
            return true;
    }
    return false;
}

// directory is where files named by "edidFile" are looked for; when it is empty, such a member is
// an error.
bool parseTopology(const std::string &text, SimTopology &topology, std::string &error, const std::string &directory)
{
    // The loops below run only while error is empty, so a message left from an earlier call would
    // make them skip every adapter.
    error.clear();
    // The false turns exceptions off: bad text gives a discarded value, which is tested next.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "the configuration is not valid JSON";
        return false;
    }

    // Built apart from the caller's topology, which therefore stays whole when a later entry turns
    // out bad.
    SimTopology result;
    SimJsonReader reader(document, "config", error);
    const json *adapters = reader.readArray("adapters", true);
    // Shared by all adapters, so that default display indexes keep counting across them.
    int32_t nextDisplayIndex = 0;
    for (std::size_t i = 0; adapters && i < adapters->size() && error.empty(); ++i) {
        result.adapters.push_back(
            readAdapter((*adapters)[i], indexedPath("config.adapters", i), error, int32_t(i), nextDisplayIndex, directory));
    }
    readList(reader, "failures", result.failures, error, readFailure);
    reader.rejectUnknownMembers();
    // The index check runs only on a document read without error, and it writes its own message to
    // error.
    if (!error.empty() || !checkUniqueIndexes(result, error))
        return false;
    topology = std::move(result);
    return true;
}

bool loadTopology(const std::string &path, SimTopology &topology, std::string &error)
{
    // No path means the built-in topology, with no file involved.
    if (path.empty()) {
        topology = defaultTopology();
        return true;
    }
    // Opened as binary so that the bytes reach the parser as they are, without newline translation
    // on Windows.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the configuration file " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!file.good() && !file.eof()) {
        error = "cannot read the configuration file " + path;
        return false;
    }
    /* A file named alone lies in the current directory, as do the files
     * it names. */
    std::string directory = std::filesystem::path(path).parent_path().string();
    if (directory.empty())
        directory = ".";
    if (!parseTopology(text.str(), topology, error, directory)) {
        // The parser's message names the member but not the file, so the path is put in front.
        error = path + ": " + error;
        return false;
    }
    return true;
}
