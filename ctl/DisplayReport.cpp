// SPDX-License-Identifier: MIT
#include "DisplayReport.h"

#include "DisplaySnapshot.h"
#include "JsonMembers.h"
#include "ModeText.h"
#include "OverrideCommands.h"
#include "OverrideTiming.h"
#include "TarnixDisplayModeManager.h"
#include "VrelRecords.h"

namespace {

using Json = nlohmann::ordered_json;

/* The geometry, and for an override its clock and interlace too. */
Json timingJson(const DisplayTiming::Timing &timing, bool withClock)
{
    // Starting from an explicit object keeps the result an object even if the field table gave it
    // nothing; a default Json would be null.
    Json json = Json::object();
    // Both member names and values come from the shared field table through member pointers, so a
    // field added there appears in every JSON timing without a change here.
    for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields)
        json[field.name] = timing.*field.member;
    // Without the clock the two members are left out, not set to null. The current timing of a
    // display is written that way, an override's timing never is.
    if (withClock) {
        // Hz become kHz: 148500000 is written as 148500.
        json[JsonMember::kPixelClockKHz] = timing.pixelClockHz / 1000;
        json[JsonMember::kInterlaced] = timing.interlaced;
    }
    return json;
}

// The indent goes in front and again after each line break, so "a\nb" with two spaces becomes "
// a\n  b". A text ending in a line break would leave a stray indent behind, so callers append the
// final break after the call.
std::string indented(const std::string &text, const std::string &indent)
{
    std::string result = indent;
    for (char c : text) {
        result += c;
        if (c == '\n')
            result += indent;
    }
    return result;
}

} // namespace

Json timingObjectJson(const DetailedTimingRecord &t)
{
    // The record holds units of 10 kHz; the file speaks kHz like the dialog.
    return timingJson(fromDetailedRecord(t), true);
}

Json timingObjectJson(const DisplayTiming::Timing &timing)
{
    return timingJson(timing, true);
}

Json overrideJson(const ModeTimingRecord &record)
{
    // An empty key means the standard has no name to give; its raw number is then written, so a
    // reader of this member must take a string or a number.
    const std::string standard = timingStandardKey(record.timingStandard);
    return Json{{JsonMember::kWidth, record.width},
                {JsonMember::kHeight, record.height},
                {JsonMember::kRefreshRate, record.refreshRate},
                {JsonMember::kStandard, standard.empty() ? Json(record.timingStandard) : Json(standard)},
                {JsonMember::kTiming, timingObjectJson(record.detailedTiming)}};
}

Json displayReportJson(TarnixDisplayModeManager &manager)
{
    // An explicit array, so that no displays gives [] and not null.
    Json displays = Json::array();
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        // One snapshot serves the whole entry, mode, timing and overrides alike.
        const DisplaySnapshot display = snapshotDisplay(manager, i);
        Json overrides = Json::array();
        for (const ModeTimingRecord &record : display.overrides)
            overrides.push_back(overrideJson(record));
        // ordered_json keeps members in the order written here, so moving a row changes the
        // printed document.
        displays.push_back(
            Json{{JsonMember::kName, display.name},
                 {JsonMember::kDeviceName, display.deviceName},
                 {JsonMember::kAdapter, display.adapter},
                 {JsonMember::kMonitor, display.monitor},
                 {JsonMember::kCurrentMode,
                  {{JsonMember::kWidth, display.width},
                   {JsonMember::kHeight, display.height},
                   {JsonMember::kRefreshRate, display.refreshRate}}},
                 {JsonMember::kCurrentTiming, display.hasTiming() ? timingJson(display.timing, false) : Json(nullptr)},
                 {JsonMember::kOverrides, overrides}});
    }
    return Json{
        {JsonMember::kFormat, kListFormat}, {JsonMember::kVersion, kListVersion}, {JsonMember::kDisplays, displays}};
}

namespace {

/* The current mode with the rate as the driver reads it back (59.94 where
 * the system says 59); the system's whole rate where the driver's list
 * cannot be read or speaks of another resolution. */
std::string currentModeText(TarnixDisplayModeManager &manager, int index, const DisplaySnapshot &display)
{
    std::vector<ModeRecord> modes;
    // The first entry of the driver's list stands for the current mode, and it is looked at only
    // after a successful read, which has to bring at least one entry. If it says 2560x1440 while
    // the snapshot says 1920x1080, its rate belongs to another mode and the snapshot's is used.
    if (manager.readDisplayModes(index, modes) && modes.front().width == display.width
        && modes.front().height == display.height)
        return runningModeText({display.width, display.height, modes.front().refreshRate});
    return modeText(display.width, display.height, display.refreshRate);
}

} // namespace

std::string displayReportText(TarnixDisplayModeManager &manager)
{
    std::string text;
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        const DisplaySnapshot display = snapshotDisplay(manager, i);
        text += display.name + "\n";
        text += "  Adapter: " + display.adapter + "\n";
        text += "  Monitor: " + display.monitor + "\n";
        text += "  Mode: " + currentModeText(manager, i, display) + "\n";
        // The timing text may span lines, so it is indented as a block.
        text += display.hasTiming() ? indented(timingText(display.timing), "  ") + "\n"
                                    : std::string("  ") + kNoTimingDetailsText + "\n";
        text += "  Overrides: " + std::to_string(display.overrides.size()) + "\n";
        // overrideTexts runs parallel to overrides: the same index must mean the same override in
        // both.
        for (std::size_t j = 0; j < display.overrides.size(); ++j) {
            text += "    " + display.overrideTexts[j] + "\n";
            text += indented(overrideTimingText(display.overrides[j]), "      ") + "\n";
        }
    }
    return text;
}
