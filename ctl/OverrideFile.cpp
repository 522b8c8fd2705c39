/* SPDX-License-Identifier: MIT */
#include "OverrideFile.h"

#include "DisplayReport.h"
#include "InputRanges.h"
#include "JsonMembers.h"
#include "ModeText.h"
#include "MonitorEdidText.h"
#include "OverrideTiming.h"
#include "TarnixDisplayModeManager.h"
#include "VrelRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using Json = nlohmann::json;

/* An EDID's product code is 16 bits. */
constexpr InputRange kProductCodeRange{0, 65535, "an EDID holds"};
using Pointer = nlohmann::json::json_pointer;

/* Reads one member, failing with its place. */
class Reader {
public:
    // Keeps a reference to the caller's string, so that string must outlive the reader. A
    // successful read leaves it alone; a failed one overwrites it, and callers stop there, so it
    // ends up naming the first fault.
    explicit Reader(std::string &error) : error(error) {}

    // Gives a pointer into the object, or null once the error is set. The pointer is good only
    // while the parsed document lives. On a value that is not an object, find() gives end(), so
    // the fault would read "is missing"; callers therefore check or ask for the object type first.
    const Json *member(const Json &object, const Pointer &place, const char *name, Json::value_t type)
    {
        const Pointer at = place / name;
        const auto found = object.find(name);
        if (found == object.end())
            return fail(at, "is missing");
        // The parser stores 1920 as unsigned and -1 as signed, so asking for an integer has to
        // accept both types. A number such as 60.0 is a float and is refused.
        const bool matches = found->type() == type
            || (type == Json::value_t::number_integer && found->type() == Json::value_t::number_unsigned);
        if (!matches)
            return fail(at, std::string("must be ") + typeName(type));
        return &*found;
    }

    // Reads an integer and checks its range before callers narrow it. The value may already be
    // overwritten when the range check fails, so it counts only when this returns true.
    bool integer(const Json &object, const Pointer &place, const char *name, const InputRange &range, int64_t &value)
    {
        const Json *found = member(object, place, name, Json::value_t::number_integer);
        if (!found)
            return false;
        // Values above INT64_MAX would turn negative in the signed read below:
        // 18446744073709551615 would become -1. They are compared unsigned first, which needs a
        // maximum that is not negative. The message is given maximum + 1, for instance 65536 for a
        // product code, because the real number may not fit its parameter.
        if (found->is_number_unsigned() && found->get<uint64_t>() > uint64_t(range.maximum))
            return fail(place / name, range.outsideText(int64_t(range.maximum) + 1)), false;
        value = found->get<int64_t>();
        if (!range.contains(value))
            return fail(place / name, range.outsideText(value)), false;
        return true;
    }

    // Returns null so that a function giving a pointer can return the call itself; functions
    // giving a bool write "fail(...), false" instead.
    std::nullptr_t fail(const Pointer &place, const std::string &what)
    {
        // The JSON pointer of the whole document is the empty string, which would leave the
        // message without a place, so it is shown as "/".
        error = (place.empty() ? std::string("/") : place.to_string()) + ": " + what;
        return nullptr;
    }

private:
    // Words for the types that member() is asked for in this file; the only one without a case of
    // its own is the integer.
    static const char *typeName(Json::value_t type)
    {
        switch (type) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "true or false";
        default:
            return "an integer";
        }
    }
    std::string &error;
};

// Fills the timing from the same field table that overrideDifference() compares by, so a field
// added to the table is both read and compared. On failure the fields before the fault are already
// set, and the caller must drop the timing.
bool readTiming(Reader &reader, const Json &object, const Pointer &place, DisplayTiming::Timing &timing)
{
    for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields) {
        int64_t value = 0;
        if (!reader.integer(object, place, field.name, kRecordFieldRange, value))
            return false;
        // The narrowing loses nothing as long as kRecordFieldRange stays within 32 bits.
        timing.*field.member = int32_t(value);
    }
    int64_t clock = 0;
    if (!reader.integer(object, place, JsonMember::kPixelClockKHz, kRecordClockKHzRange, clock))
        return false;
    // The file counts in kHz and the timing in Hz: 148500 becomes 148500000. The value is widened
    // before the multiplication, so the product is formed in 64 bits.
    timing.pixelClockHz = uint64_t(clock) * 1000;
    const Json *interlaced = reader.member(object, place, JsonMember::kInterlaced, Json::value_t::boolean);
    if (!interlaced)
        return false;
    timing.interlaced = interlaced->get<bool>();
    return true;
}

/* A descriptor's text, as the EDID reader gives it. */
bool readDescriptorText(Reader &reader, const Json &object, const Pointer &place, const char *name, std::string &text)
{
    const Json *found = reader.member(object, place, name, Json::value_t::string);
    if (!found)
        return false;
    text = found->get<std::string>();
    // An empty answer means the text is acceptable; otherwise the answer itself becomes the error
    // message.
    const std::string problem = MonitorEdid::descriptorTextProblem(text);
    if (!problem.empty())
        return reader.fail(place / name, problem), false;
    return true;
}

// An identity is read whole or not at all: once the object is present, all five of its members are
// required. The identity may be half filled on failure, which is why the caller reads into a local
// one.
bool readMonitorIdentity(Reader &reader, const Json &display, const Pointer &displayPlace,
                         MonitorEdid::Identity &identity)
{
    const Pointer place = displayPlace / JsonMember::kMonitorIdentity;
    const Json *object = reader.member(display, displayPlace, JsonMember::kMonitorIdentity, Json::value_t::object);
    if (!object)
        return false;
    const Json *maker = reader.member(*object, place, JsonMember::kMaker, Json::value_t::string);
    if (!maker)
        return false;
    identity.maker = maker->get<std::string>();
    if (!MonitorEdid::isMakerId(identity.maker))
        return reader.fail(place / JsonMember::kMaker, std::string("must be a PNP ID, ") + MonitorEdid::kMakerIdRule),
               false;
    int64_t product = 0;
    if (!reader.integer(*object, place, JsonMember::kProductCode, kProductCodeRange, product))
        return false;
    // kProductCodeRange has limited the value to 16 bits, so the cast keeps it whole.
    identity.productCode = uint16_t(product);
    const Json *serial = reader.member(*object, place, JsonMember::kSerialNumber, Json::value_t::number_integer);
    if (!serial)
        return false;
    // member() also lets negative integers through, and those are stored as signed, so the
    // unsigned test is what refuses -1. The upper bound keeps the cast below exact: 4294967295
    // passes and 4294967296 does not.
    if (!serial->is_number_unsigned() || serial->get<uint64_t>() > UINT32_MAX)
        return reader.fail(place / JsonMember::kSerialNumber, "must be 0 to 4294967295"), false;
    identity.serialNumber = uint32_t(serial->get<uint64_t>());
    // The second text is read only if the first one was good, so the error stays that of the first
    // fault.
    return readDescriptorText(reader, *object, place, JsonMember::kSerialText, identity.serialText) &&
           readDescriptorText(reader, *object, place, JsonMember::kName, identity.name);
}

// Turns one entry into the record that would be written. The standard is read first because it
// decides which ranges apply to the mode and whether a timing is required.
bool readOverride(Reader &reader, const Json &object, const Pointer &place, FileOverride &result)
{
    if (!object.is_object())
        return reader.fail(place, "must be an object"), false;
    int64_t width = 0;
    int64_t height = 0;
    int64_t refreshRate = 0;
    const Json *standardName = reader.member(object, place, JsonMember::kStandard, Json::value_t::string);
    if (!standardName)
        return false;
    const int32_t standard = timingStandardFromKey(standardName->get<std::string>());
    // Only these four are accepted, so whatever value an unknown key maps to is refused here and
    // never reaches the record builders.
    if (standard != StandardCvt && standard != StandardGtf && standard != StandardDmt && standard != StandardDetailed)
        return reader.fail(place / JsonMember::kStandard, "must be \"cvt\", \"gtf\", \"dmt\" or \"detailed\""), false;
    // A mode the driver computes is the driver's to take; a detailed one
    // is its timing's, within what the record holds, and is matched
    // against the timing below.
    const bool detailed = standard == StandardDetailed;
    if (!reader.integer(object, place, JsonMember::kWidth, detailed ? kRecordFieldRange : kDriverSizeRange, width)
        || !reader.integer(object, place, JsonMember::kHeight, detailed ? kRecordFieldRange : kDriverSizeRange,
                           height)
        || !reader.integer(object, place, JsonMember::kRefreshRate, detailed ? kRecordRateRange : kDriverRateRange,
                           refreshRate))
        return false;

    // Kept for messages after reading, such as the planner's about two overrides of one mode.
    result.place = place.to_string();
    // For a computed standard the mode is all there is: a timing member in the file is not looked
    // at, and result.timing keeps its default.
    if (!detailed) {
        result.record = standardOverrideRecord(standard, int32_t(width), int32_t(height), int32_t(refreshRate));
        return true;
    }

    const Json *timing = reader.member(object, place, JsonMember::kTiming, Json::value_t::object);
    if (!timing || !readTiming(reader, *timing, place / JsonMember::kTiming, result.timing))
        return false;
    // Fills the record from the timing, including the width, height and rate that the file's own
    // numbers are checked against below.
    if (!buildDetailedOverride(result.timing, result.record))
        return reader.fail(place / JsonMember::kTiming, "cannot be written to the driver (pixel clock or totals)"),
               false;
    // The mode is the timing's; a file that says otherwise was edited
    // wrongly. This program names an interlaced timing by its frame rate,
    // another driver may list it by its field rate: either is the timing's.
    const int32_t frameRate = result.record.refreshRate;
    // An interlaced timing with a frame rate of 30 may be listed as 30 or 60; a progressive one
    // only as 30. The record keeps the frame rate in both cases, since the file's number is only
    // compared and never stored.
    const bool rateMatches = refreshRate == frameRate || (result.timing.interlaced && refreshRate == 2 * frameRate);
    if (result.record.width != width || result.record.height != height || !rateMatches)
        return reader.fail(place,
                           "width, height and refreshRate do not match the timing ("
                               + modeText(result.record.width, result.record.height, frameRate)
                               + (result.timing.interlaced ? ", or " + std::to_string(2 * frameRate) + " for its fields"
                                                           : std::string())
                               + ")"),
               false;
    return true;
}

/* The place of a syntax error as a person counts it, and nlohmann's
 * reason without its code. */
std::string syntaxErrorText(const std::string &text, const Json::parse_error &error)
{
    // The byte in the error counts from 1 and may lie past the end of the text, so it is turned
    // into an offset and held to the text's size. Example: in "{", a newline, two spaces and "x",
    // the x is byte 5, so end is 4.
    const std::size_t end = std::min<std::size_t>(error.byte > 0 ? error.byte - 1 : 0, text.size());
    // With end at 0, end - 1 would wrap around and rfind would search the whole text, so the first
    // line is treated apart.
    const std::size_t lineStart = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    const std::size_t line = std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(end), '\n')) + 1;
    const std::size_t column = end - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    std::string reason = error.what();
    // nlohmann's message has its code and position before the first " - " and the reason after it.
    // Without that separator a plain "syntax error" stands in.
    const std::size_t dash = reason.find(" - ");
    reason = dash == std::string::npos ? "syntax error" : reason.substr(dash + 3);
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON (" + reason + ")";
}

} // namespace

// The ordered type writes the members in the order given here. readMonitorIdentity() requires each
// of them, so the two must change together.
nlohmann::ordered_json monitorIdentityJson(const MonitorEdid::Identity &identity)
{
    return {{JsonMember::kMaker, identity.maker},
            {JsonMember::kProductCode, identity.productCode},
            {JsonMember::kSerialNumber, identity.serialNumber},
            {JsonMember::kSerialText, identity.serialText},
            {JsonMember::kName, identity.name}};
}

// Writes each display, also one without overrides, so that the file can tell "holds none" from
// "not mentioned".
nlohmann::ordered_json overrideFileJson(const TarnixDisplayModeManager &manager, const MonitorSource &monitors)
{
    nlohmann::ordered_json displays = nlohmann::ordered_json::array();
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        // Made an array explicitly: a default JSON value is null, which the reader would refuse
        // for a display without overrides.
        nlohmann::ordered_json overrides = nlohmann::ordered_json::array();
        for (int j = 0; j < manager.overrideCount(i); ++j)
            overrides.push_back(overrideJson(manager.overrideRecords(i)[j]));
        nlohmann::ordered_json display = {{JsonMember::kName, shortDeviceName(manager.getDeviceName(i))}};
        const DisplayMonitor monitor = monitors(manager.getDeviceName(i));
        // Without a known monitor the member is left out rather than written as null; the reader
        // takes its absence as no monitor but refuses a null.
        if (monitor.state == DisplayMonitor::State::Known)
            display[JsonMember::kMonitorIdentity] = monitorIdentityJson(monitor.monitor.identity);
        // Added after the identity because an ordered object keeps its members in order of
        // insertion.
        display[JsonMember::kOverrides] = overrides;
        displays.push_back(display);
    }
    return {{JsonMember::kFormat, kOverrideFileFormat},
            {JsonMember::kVersion, kOverrideFileVersion},
            {JsonMember::kDisplays, displays}};
}

// Compares whole overrides, not modes: two different timings of one mode both stay listed, and it
// is left to the planner to refuse them.
bool listsOverride(const std::vector<FileOverride> &overrides, const ModeTimingRecord &record)
{
    for (const FileOverride &known : overrides) {
        if (sameOverride(known.record, record))
            return true;
    }
    return false;
}

// Reads by displays through the other overload, then flattens. An override listed under several
// displays keeps the place of its first occurrence. The list is empty on failure.
bool readOverrideFile(const std::string &text, std::vector<FileOverride> &overrides, std::string &error)
{
    overrides.clear();
    std::vector<FileDisplay> displays;
    if (!readOverrideFile(text, displays, error))
        return false;
    for (const FileDisplay &display : displays) {
        for (const FileOverride &entry : display.overrides) {
            if (!listsOverride(overrides, entry.record))
                overrides.push_back(entry);
        }
    }
    return true;
}

/* The file nests six deep (a display's override's timing); a text nested
 * far deeper is refused as soon as it gets there, rather than built into
 * a tree of megabytes first. */
constexpr int kMaxFileDepth = 16;
// Not derived from nlohmann's exceptions, so it gets a handler and a message of its own.
struct NestedTooDeep {};

// Works inwards: syntax, format, version, then each display with its monitor and overrides. The
// result is collected in a local list and handed over at the end, so a failure leaves displays
// empty.
bool readOverrideFile(const std::string &text, std::vector<FileDisplay> &displays, std::string &error)
{
    displays.clear();
    Json document;
    const Json::parser_callback_t refuseDeepNesting = [](int depth, Json::parse_event_t, Json &) {
        // Throwing ends the parse at once; returning false would only discard the value and let
        // the parser read on. Depth 16 still passes, 17 does not.
        if (depth > kMaxFileDepth)
            throw NestedTooDeep();
        return true;
    };
    try {
        document = Json::parse(text, refuseDeepNesting);
    } catch (const NestedTooDeep &) {
        error = "nested deeper than " + std::to_string(kMaxFileDepth) + " levels; an override file nests 6";
        return false;
    } catch (const Json::parse_error &syntax) {
        error = syntaxErrorText(text, syntax);
        return false;
    } catch (const Json::exception &other) {
        error = std::string("not valid JSON (") + other.what() + ")";
        return false;
    }
    Reader reader(error);
    const Pointer root;
    if (!document.is_object())
        return reader.fail(root, "must be an object"), false;
    const Json *format = reader.member(document, root, JsonMember::kFormat, Json::value_t::string);
    if (!format)
        return false;
    if (*format != kOverrideFileFormat)
        return reader.fail(root / JsonMember::kFormat, std::string("must be \"") + kOverrideFileFormat + "\""), false;
    const Json *version = reader.member(document, root, JsonMember::kVersion, Json::value_t::number_integer);
    if (!version)
        return false;
    // Checked before the displays are read, so that a file of another schema is refused for its
    // version and not for the first member that differs.
    if (*version < kOverrideFileOldestVersion || *version > kOverrideFileVersion)
        return reader.fail(root / JsonMember::kVersion,
                           "unknown schema version " + version->dump() + " (this program reads "
                               + std::to_string(kOverrideFileOldestVersion) + " to "
                               + std::to_string(kOverrideFileVersion) + ")"),
               false;
    const Json *list = reader.member(document, root, JsonMember::kDisplays, Json::value_t::array);
    if (!list)
        return false;

    std::vector<FileDisplay> read;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json &display = (*list)[i];
        const Pointer place = root / JsonMember::kDisplays / i;
        if (!display.is_object())
            return reader.fail(place, "must be an object"), false;
        const Json *name = reader.member(display, place, JsonMember::kName, Json::value_t::string);
        if (!name)
            return false;
        // The limit is in bytes, not characters, and a name of exactly that length is accepted.
        if (name->get_ref<const std::string &>().size() > kMaxDeviceNameLength)
            return reader.fail(place / JsonMember::kName,
                               "is longer than " + std::to_string(kMaxDeviceNameLength)
                                   + " bytes, the most a device name in the driver's records holds"),
                   false;
        const Json *overrides = reader.member(display, place, JsonMember::kOverrides, Json::value_t::array);
        if (!overrides)
            return false;
        // Counts the entries as listed, before duplicates are dropped, so a list one over the
        // limit is refused even if two of its entries are equal.
        if (overrides->size() > std::size_t(kMaxOverrides))
            return reader.fail(place / JsonMember::kOverrides, "holds more than " + std::to_string(kMaxOverrides)),
                   false;
        FileDisplay shown{name->get<std::string>(), {}, std::nullopt};
        if (display.contains(JsonMember::kMonitorIdentity)) {
            MonitorEdid::Identity identity;
            if (!readMonitorIdentity(reader, display, place, identity))
                return false;
            shown.monitor = identity;
        }
        for (std::size_t j = 0; j < overrides->size(); ++j) {
            FileOverride entry;
            if (!readOverride(reader, (*overrides)[j], place / JsonMember::kOverrides / j, entry))
                return false;
            // A repeated override is dropped quietly, and the first one stays with its place.
            if (!listsOverride(shown.overrides, entry.record))
                shown.overrides.push_back(entry);
        }
        read.push_back(shown);
    }
    displays = read;
    return true;
}

bool sameMode(const ModeTimingRecord &a, const ModeTimingRecord &b)
{
    return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate;
}

// Compares in steps, mode, then standard, then timing, and reports only the first step that
// differs. sameOverride() takes an empty text as equality, so every difference found here must add
// some text.
std::string overrideDifference(const ModeTimingRecord &here, const ModeTimingRecord &file)
{
    if (!sameMode(here, file))
        return modeText(here.width, here.height, here.refreshRate) + " here, "
            + modeText(file.width, file.height, file.refreshRate) + " in the file";
    if (here.timingStandard != file.timingStandard)
        return timingStandardKey(here.timingStandard) + " here, " + timingStandardKey(file.timingStandard)
            + " in the file";
    // Both standards are equal by now, so testing one is enough. For a computed standard, mode and
    // standard settle it, and the timing in the records is not compared.
    if (file.timingStandard != StandardDetailed)
        return std::string();
    // The whole timing is the override's identity: two timings of one mode
    // are two overrides, of which the driver keeps the last written.
    const DisplayTiming::Timing a = fromDetailedRecord(here.detailedTiming);
    const DisplayTiming::Timing b = fromDetailedRecord(file.detailedTiming);
    std::string differences;
    const auto differ = [&](const char *name, const std::string &held, const std::string &listed) {
        differences += (differences.empty() ? "" : "; ") + std::string(name) + " " + held + " here, " + listed
            + " in the file";
    };
    for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields) {
        if (a.*field.member != b.*field.member)
            differ(field.name, std::to_string(a.*field.member), std::to_string(b.*field.member));
    }
    // Compared in Hz but shown in the file's unit, so 148500000 is printed as 148500.
    if (a.pixelClockHz != b.pixelClockHz)
        differ(JsonMember::kPixelClockKHz, std::to_string(a.pixelClockHz / 1000),
               std::to_string(b.pixelClockHz / 1000));
    if (a.interlaced != b.interlaced)
        differ(JsonMember::kInterlaced, a.interlaced ? "true" : "false", b.interlaced ? "true" : "false");
    return differences;
}

bool sameOverride(const ModeTimingRecord &listed, const ModeTimingRecord &wanted)
{
    return overrideDifference(listed, wanted).empty();
}
