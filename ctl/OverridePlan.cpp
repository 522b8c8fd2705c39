/* SPDX-License-Identifier: MIT */
#include "OverridePlan.h"

#include "ModeText.h"
#include "TarnixDisplayModeManager.h"

#include <algorithm>
#include <cctype>

namespace {

// The character is passed as unsigned because std::tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Accepts the device's full name or its short one, in any case. The arguments are not
// interchangeable, since only the first is shortened. A display without a device name matches
// nothing, not even an empty name.
bool namesMatch(const std::string &deviceName, const std::string &name)
{
    const std::string wanted = lowered(name);
    return !deviceName.empty() && (lowered(deviceName) == wanted || lowered(shortDeviceName(deviceName)) == wanted);
}

// Drops only equal overrides. Two different ones of the same mode both stay, for
// oneOverridePerMode() to refuse.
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
        // Searches only the entries before this one, so getting the entry itself back means its
        // mode is new. With modes A, B, A the third entry finds the first, and the message names
        // both places.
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
    // Sorts by mode into three lists. If the display holds A and B, and a different A and a new C
    // are wanted, then C is lacking, A is differing and B is extra. A wanted override that is
    // already held as it stands goes into none of them.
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

// Gives the first matching display's index, or -1 when there is none.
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

namespace {

std::string monitorText(const MonitorEdid::Identity &identity)
{
    return MonitorEdid::modelText(identity) + (identity.name.empty() ? "" : " \"" + identity.name + "\"");
}

// Leaves the serial out on purpose: the model forms the groups, and the serial then tells the
// monitors within a group apart.
bool sameModel(const MonitorEdid::Identity &a, const MonitorEdid::Identity &b)
{
    return a.maker == b.maker && a.productCode == b.productCode;
}

/* Whether both have a serial that tells monitors apart and it is the same
 * one: a placeholder is no serial. */
bool sameSerial(const MonitorEdid::Identity &a, const MonitorEdid::Identity &b)
{
    // Where both serial numbers tell, they decide alone, and differing numbers are not overruled
    // by equal texts. The texts count only when at least one number is a placeholder.
    if (a.serialNumberTells() && b.serialNumberTells())
        return a.serialNumber == b.serialNumber;
    return a.serialTextTells() && b.serialTextTells() && a.serialText == b.serialText;
}

std::string namesOf(const TarnixDisplayModeManager &manager, const std::vector<int> &indexes)
{
    std::string names;
    for (int index : indexes)
        names += (names.empty() ? "" : ", ") + shortDeviceName(manager.getDeviceName(index));
    return names;
}

/* Each file display's position here by its monitor, -1 where it has none
 * (with why in the plan). Every display here takes part, so that a file
 * display whose monitor is on a display outside the targets is placed
 * there, not missed. Pairs within one model are made by serial, then by
 * name; what is left pairs only one to one. False, naming them, where
 * neither tells apart the displays of one model of which a target is one. */
bool placeByMonitors(const TarnixDisplayModeManager &manager, const std::vector<FileDisplay> &file,
                     const std::vector<int> &targets, const PlanMatching &matching, std::vector<int> &placeOf,
                     OverridePlan &plan, std::string &error)
{
    // Indexed by the file's displays, with indexes of displays here as values; -1 matches no
    // target in planOverrides().
    placeOf.assign(file.size(), -1);
    std::vector<bool> taken(file.size(), false);
    // Null where the monitor is unknown; the list of monitors may also be shorter than the number
    // of displays.
    const auto monitorAt = [&](int index) -> const MonitorEdid::Identity * {
        const std::size_t at = std::size_t(index);
        return at < matching.monitors.size() && matching.monitors[at] ? &*matching.monitors[at] : nullptr;
    };
    for (std::size_t f = 0; f < file.size(); ++f) {
        if (taken[f] || !file[f].monitor)
            continue;
        const MonitorEdid::Identity &model = *file[f].monitor;
        std::vector<std::size_t> files;
        // Starting at f is enough: an earlier file display of this model would have gathered this
        // one and marked it taken.
        for (std::size_t g = f; g < file.size(); ++g) {
            if (file[g].monitor && sameModel(*file[g].monitor, model)) {
                files.push_back(g);
                taken[g] = true;
            }
        }
        std::vector<int> here;
        for (int index = 0; index < int(manager.displayCount()); ++index) {
            if (monitorAt(index) && sameModel(*monitorAt(index), model))
                here.push_back(index);
        }
        // Takes each pair out of both lists, so a display here is given to one file display at
        // most, and the next pass sees only what is left.
        const auto pair = [&](auto matches) {
            for (auto g = files.begin(); g != files.end();) {
                const auto h = std::find_if(here.begin(), here.end(), [&](int index) { return matches(*g, index); });
                if (h == here.end()) {
                    ++g;
                    continue;
                }
                placeOf[*g] = *h;
                here.erase(h);
                g = files.erase(g);
            }
        };
        // Serials go first because a monitor may be on another display here. If the file has
        // serial 1 on A and 2 on B, and display 0 now has 2 and display 1 has 1, A is placed at 1
        // and B at 0, whatever their names.
        pair([&](std::size_t g, int index) { return sameSerial(*file[g].monitor, *monitorAt(index)); });
        pair([&](std::size_t g, int index) { return namesMatch(manager.getDeviceName(index), file[g].name); });
        // One left on each side is paired even if the serials differ or are missing, so another
        // unit of the same model takes over the overrides.
        if (files.size() == 1 && here.size() == 1) {
            placeOf[files[0]] = here[0];
            continue;
        }
        // Some are left on both sides, and more than one on at least one of them, so any pairing
        // would be a guess. That is an error only if a target is among the displays left over.
        if (!files.empty() && !here.empty()) {
            const bool targeted = std::any_of(here.begin(), here.end(), [&](int index) {
                return std::find(targets.begin(), targets.end(), index) != targets.end();
            });
            if (!targeted)
                continue; // their monitors are here, on displays not asked about
            std::string fileNames;
            for (std::size_t g : files)
                fileNames += (fileNames.empty() ? "" : ", ") + file[g].name;
            error = "the monitor " + monitorText(model) + " of " + fileNames + " in the file is on "
                + namesOf(manager, here) + " here, and neither a serial nor a display's name tells which is which";
            return false;
        }
        // Reached with file displays left over only when no display here of this model remains for
        // them.
        for (std::size_t g : files)
            plan.absent.push_back({file[g].name, "no display here has its monitor, " + monitorText(model)});
    }
    for (const FileDisplay &shown : file) {
        if (!shown.monitor)
            plan.absent.push_back({shown.name, "the file records no monitor for it"});
    }
    return true;
}

} // namespace

// Plans without writing anything: checks the file, places its displays, gathers what each target
// should hold and compares that with what it holds. On failure the plan may be partly filled and
// must not be used.
bool planOverrides(const TarnixDisplayModeManager &manager, const std::vector<FileDisplay> &file,
                   const std::vector<int> &targets, const PlanMatching &matching, OverridePlan &plan,
                   std::string &error)
{
    plan = OverridePlan();
    // Covers all the file's displays, also those that no target will use, so a contradiction in
    // the file is reported whatever the targets are.
    for (const FileDisplay &shown : file) {
        if (!oneOverridePerMode(shown.overrides, shown.name, "", error))
            return false;
    }
    std::vector<int> placeOf;
    if (matching.byMonitors && !placeByMonitors(manager, file, targets, matching, placeOf, plan, error))
        return false;
    const bool matched = matching.byNames || matching.byMonitors;
    const std::vector<FileOverride> all = unionOf(file);
    for (int index : targets) {
        DisplayPlan display;
        display.index = index;
        display.name = shortDeviceName(manager.getDeviceName(index));
        if (matched) {
            bool named = false;
            for (std::size_t f = 0; f < file.size(); ++f) {
                const FileDisplay &shown = file[f];
                // Monitors take precedence over names when both are asked for.
                const bool placed = matching.byMonitors ? placeOf[f] == index
                                                        : namesMatch(manager.getDeviceName(index), shown.name);
                if (!placed)
                    continue;
                named = true;
                // By name, several entries of the file can match one display, for instance names
                // differing only in case. Their overrides are merged, and the check below refuses
                // contradictions between them.
                for (const FileOverride &entry : shown.overrides) {
                    if (!listsOverride(display.wanted, entry.record))
                        display.wanted.push_back(entry);
                }
            }
            // Skipping differs from an empty list: a display the file names without overrides gets
            // a plan in which all it holds is extra, while this one gets no plan.
            if (!named)
                continue; // the file says nothing of this display
        } else {
            display.wanted = all;
        }
        // Needed again after the check above, because merging can bring together two overrides of
        // one mode from different file displays.
        if (!oneOverridePerMode(display.wanted, display.name,
                                matched ? "" : "; without --match-names every display is given every display's "
                                               "overrides",
                                error))
            return false;
        compareWithHeld(manager, display);
        plan.displays.push_back(display);
    }
    if (matching.byNames) {
        for (const FileDisplay &shown : file) {
            // Looks through all displays here, not just the targets, so a file display outside the
            // targets is not reported as absent.
            if (findDisplayNamedExactly(manager, shown.name) < 0)
                plan.absent.push_back({shown.name, "no display of that name here"});
        }
    }
    return true;
}
