/* SPDX-License-Identifier: MIT */
#include "OverridePlan.h"

#include "ModeText.h"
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

/* False, naming both places, when the list holds two overrides of one
 * mode for the display of that name. */
bool oneOverridePerMode(const std::vector<FileOverride> &wanted, const std::string &name, const std::string &why,
                        std::string &error)
{
    for (auto second = wanted.begin(); second != wanted.end(); ++second) {
        const auto first = std::find_if(wanted.begin(), second, [&](const FileOverride &earlier) {
            return sameMode(earlier.record, second->record);
        });
        if (first == second)
            continue;
        const ModeTimingRecord &mode = second->record;
        error = second->place + ": asks " + name + " for a second override of "
            + modeText(mode.width, mode.height, mode.refreshRate) + " (the first: " + first->place
            + "); a display holds one override per mode" + why;
        return false;
    }
    return true;
}

/* What the display holds of each wanted mode, by the mode: the driver
 * keeps one override per mode. */
void compareWithHeld(const TarnixDisplayModeManager &manager, DisplayPlan &display)
{
    const ModeTimingRecord *held = manager.overrideRecords(display.index);
    const int count = manager.overrideCount(display.index);
    for (const FileOverride &entry : display.wanted) {
        const ModeTimingRecord *same = std::find_if(
            held, held + count, [&](const ModeTimingRecord &record) { return sameMode(record, entry.record); });
        if (same == held + count)
            display.lacking.push_back(entry);
        else if (!sameOverride(*same, entry.record))
            display.differing.push_back({entry, *same});
    }
    for (int i = 0; i < count; ++i) {
        if (std::none_of(display.wanted.begin(), display.wanted.end(),
                         [&](const FileOverride &entry) { return sameMode(held[i], entry.record); }))
            display.extra.push_back(held[i]);
    }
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

bool planOverrides(const TarnixDisplayModeManager &manager, const std::vector<FileDisplay> &file,
                   const std::vector<int> &targets, bool matchNames, OverridePlan &plan, std::string &error)
{
    plan = OverridePlan();
    for (const FileDisplay &shown : file) {
        if (!oneOverridePerMode(shown.overrides, shown.name, "", error))
            return false;
    }
    const std::vector<FileOverride> all = unionOf(file);
    for (int index : targets) {
        DisplayPlan display;
        display.index = index;
        display.name = shortDeviceName(manager.getDeviceName(index));
        if (matchNames) {
            bool named = false;
            for (const FileDisplay &shown : file) {
                if (!namesMatch(manager.getDeviceName(index), shown.name))
                    continue;
                named = true;
                for (const FileOverride &entry : shown.overrides) {
                    if (!listsOverride(display.wanted, entry.record))
                        display.wanted.push_back(entry);
                }
            }
            if (!named)
                continue; // the file says nothing of this display
        } else {
            display.wanted = all;
        }
        if (!oneOverridePerMode(display.wanted, display.name,
                                matchNames ? "" : "; without --match-names every display is given every display's "
                                                  "overrides",
                                error))
            return false;
        compareWithHeld(manager, display);
        plan.displays.push_back(display);
    }
    if (matchNames) {
        for (const FileDisplay &shown : file) {
            if (findDisplayNamedExactly(manager, shown.name) < 0)
                plan.absent.push_back(shown.name);
        }
    }
    return true;
}
