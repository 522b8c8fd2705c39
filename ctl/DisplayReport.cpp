// SPDX-License-Identifier: MIT
#include "DisplayReport.h"

#include "ModeText.h"
#include "OverrideTiming.h"
#include "TarnixDisplayModeManager.h"
#include "VideoTiming.h"

namespace {

using Json = nlohmann::ordered_json;

Json timingJson(const VideoTiming &timing)
{
    return Json{{"hTotal", timing.hTotal},         {"hDisplay", timing.hDisplay},    {"hSyncStart", timing.hSyncStart},
                {"hSyncWidth", timing.hSyncWidth}, {"vTotal", timing.vTotal},        {"vDisplay", timing.vDisplay},
                {"vSyncStart", timing.vSyncStart}, {"vSyncWidth", timing.vSyncWidth}};
}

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

struct CurrentMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    VideoTiming timing{};
    bool hasTiming() const { return timing.hTotal > 0 && timing.vTotal > 0; }
};

CurrentMode currentModeOf(TarnixDisplayModeManager &manager, int index)
{
    CurrentMode mode;
    manager.getCurrentResolution(index, mode.width, mode.height);
    mode.refreshRate = manager.getCurrentRefreshRate(index);
    manager.getCurrentTiming(index, mode.timing);
    return mode;
}

} // namespace

Json timingObjectJson(const DetailedTimingRecord &t)
{
    return Json{{"hTotal", t.hTotal},
                {"hDisplay", t.hDisplay},
                {"hSyncStart", t.hSyncStart},
                {"hSyncWidth", t.hSyncWidth},
                {"vTotal", t.vTotal},
                {"vDisplay", t.vDisplay},
                {"vSyncStart", t.vSyncStart},
                {"vSyncWidth", t.vSyncWidth},
                // The record holds units of 10 kHz; the file speaks kHz like the dialog.
                {"pixelClockKHz", uint32_t(t.pixelClock) * 10u},
                {"interlaced", (t.timingFlags & TimingFlagInterlaced) != 0}};
}

Json overrideJson(const ModeTimingRecord &record)
{
    const std::string standard = timingStandardKey(record.timingStandard);
    return Json{{"width", record.width},
                {"height", record.height},
                {"refreshRate", record.refreshRate},
                {"standard", standard.empty() ? Json(record.timingStandard) : Json(standard)},
                {"timing", timingObjectJson(record.detailedTiming)}};
}

Json displayReportJson(TarnixDisplayModeManager &manager)
{
    Json displays = Json::array();
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        const CurrentMode mode = currentModeOf(manager, i);
        Json overrides = Json::array();
        for (int j = 0; j < manager.overrideCount(i); ++j)
            overrides.push_back(overrideJson(manager.overrideRecords(i)[j]));
        displays.push_back(
            Json{{"name", shortDeviceName(manager.getDeviceName(i))},
                 {"deviceName", manager.getDeviceName(i)},
                 {"adapter", manager.getAdapterName(i)},
                 {"monitor", manager.getMonitorName(i)},
                 {"currentMode", {{"width", mode.width}, {"height", mode.height}, {"refreshRate", mode.refreshRate}}},
                 {"currentTiming", mode.hasTiming() ? timingJson(mode.timing) : Json(nullptr)},
                 {"overrides", overrides}});
    }
    return Json{{"format", kListFormat}, {"version", kListVersion}, {"displays", displays}};
}

std::string displayReportText(TarnixDisplayModeManager &manager)
{
    std::string text;
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        const CurrentMode mode = currentModeOf(manager, i);
        text += shortDeviceName(manager.getDeviceName(i)) + "\n";
        text += "  Adapter: " + manager.getAdapterName(i) + "\n";
        text += "  Monitor: " + manager.getMonitorName(i) + "\n";
        text += "  Mode: " + modeText(mode.width, mode.height, mode.refreshRate) + "\n";
        text += mode.hasTiming() ? indented(timingText(mode.timing), "  ") + "\n" : "  No Timing details available\n";
        const int overrides = manager.overrideCount(i);
        text += "  Overrides: " + std::to_string(overrides) + "\n";
        for (int j = 0; j < overrides; ++j) {
            text += "    " + manager.getOverrideText(i, j) + "\n";
            text += indented(overrideTimingText(manager.overrideRecords(i)[j]), "      ") + "\n";
        }
    }
    return text;
}
