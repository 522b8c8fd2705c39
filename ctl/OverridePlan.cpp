/* SPDX-License-Identifier: MIT */
#include "OverridePlan.h"

#include "TarnixDisplayModeManager.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool namesMatch(const std::string &deviceName, const std::string &name)
{
    const std::string wanted = lowered(name);
    return !deviceName.empty() && (lowered(deviceName) == wanted || lowered(shortDeviceName(deviceName)) == wanted);
}

std::vector<FileOverride> unionOf(const std::vector<FileDisplay> &file)
{
    std::vector<FileOverride> all;
    for (const FileDisplay &display : file) {
        for (const FileOverride &entry : display.overrides) {
            if (!listsOverride(all, entry.record))
                all.push_back(entry);
        }
    }
    return all;
}

} // namespace

int32_t findDisplayNamedExactly(const TarnixDisplayModeManager &manager, const std::string &name)
{
    // Exact names only: a script's typo must not pick one of several
    // displays whose names contain it.
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        if (namesMatch(manager.getDeviceName(i), name))
            return i;
    }
    return -1;
}

std::string displayNames(const TarnixDisplayModeManager &manager)
{
    std::string names;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        names += (i == 0 ? "" : ", ") + shortDeviceName(manager.getDeviceName(i));
    return names;
}

OverridePlan planOverrides(const TarnixDisplayModeManager &manager, const std::vector<FileDisplay> &file,
                           const std::vector<int> &targets, bool matchNames)
{
    OverridePlan plan;
    const std::vector<FileOverride> all = unionOf(file);
    for (int index : targets) {
        DisplayPlan display;
        display.index = index;
        display.name = shortDeviceName(manager.getDeviceName(index));
        if (matchNames) {
            const auto named = std::find_if(file.begin(), file.end(), [&](const FileDisplay &shown) {
                return namesMatch(manager.getDeviceName(index), shown.name);
            });
            if (named == file.end())
                continue; // the file says nothing of this display
            display.wanted = named->overrides;
        } else {
            display.wanted = all;
        }
        const ModeTimingRecord *held = manager.overrideRecords(index);
        const int count = manager.overrideCount(index);
        for (const FileOverride &entry : display.wanted) {
            if (std::none_of(held, held + count,
                             [&](const ModeTimingRecord &record) { return sameOverride(record, entry.record); }))
                display.lacking.push_back(entry);
        }
        for (int i = 0; i < count; ++i) {
            if (!listsOverride(display.wanted, held[i]))
                display.extra.push_back(held[i]);
        }
        plan.displays.push_back(display);
    }
    if (matchNames) {
        for (const FileDisplay &shown : file) {
            if (findDisplayNamedExactly(manager, shown.name) < 0)
                plan.absent.push_back(shown.name);
        }
    }
    return plan;
}
