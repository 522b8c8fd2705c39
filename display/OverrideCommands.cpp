// SPDX-License-Identifier: MIT
#include "OverrideCommands.h"

#include "TarnixDisplayModeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

RunningMode runningModeOf(const ModeRecord &record)
{
    return {record.width, record.height, record.refreshRate};
}

RunningMode runningModeOf(const ModeSwitchReport &report)
{
    return {report.width, report.height, report.refreshRate};
}

bool sameMode(const RunningMode &a, const RunningMode &b)
{
    return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate;
}

/* A whole rate names a listed mode as it was asked for (60) or as the
 * system reports what the display runs (59 for 59.94). */
bool rateNames(int32_t refreshRate, float listed)
{
    return refreshRate == int32_t(std::lround(listed)) || refreshRate == int32_t(listed);
}

/* Whether the display has the mode to be switched to: an override it
 * holds, or a mode its driver lists (the one it runs among them). */
bool hasMode(const TarnixDisplayModeManager &manager, int32_t position, const std::vector<ModeRecord> &modes,
             int32_t width, int32_t height, int32_t refreshRate)
{
    const bool listed = std::any_of(modes.begin(), modes.end(), [&](const ModeRecord &mode) {
        return mode.width == width && mode.height == height && rateNames(refreshRate, mode.refreshRate);
    });
    const ModeTimingRecord *held = manager.overrideRecords(position);
    return listed || std::any_of(held, held + manager.overrideCount(position), [&](const ModeTimingRecord &record) {
               return record.width == width && record.height == height && record.refreshRate == refreshRate;
           });
}

/* Puts the display back into the remembered mode unless a read-back shows
 * it there already, and reads it back like any switch: false when the
 * display does not run the remembered mode afterwards, with what it runs
 * in result.ran. */
bool switchBack(TarnixDisplayModeManager &manager, int32_t position, const ModeSwitchReport &afterSwitch,
                ApplyResult &result)
{
    if (afterSwitch.readBack && sameMode(runningModeOf(afterSwitch), result.previous))
        return true;
    const RunningMode &previous = result.previous;
    ModeSwitchReport report;
    result.switchBackWritten = true;
    // The mode is what has to be back; the driver's other bytes may differ.
    manager.switchDisplayModeAtRate(position, previous.width, previous.height, previous.refreshRate, &report);
    if (report.readBack && sameMode(runningModeOf(report), previous))
        return true;
    result.outcome = ApplyOutcome::NotSwitchedBack;
    result.ranKnown = report.readBack;
    result.ran = runningModeOf(report);
    return false;
}

/* Whether somebody else switched the display while the question was open:
 * a switch back would undo their mode, not ours, so it is left as it is.
 * A display whose mode cannot be read is switched back. */
bool switchedElsewhere(TarnixDisplayModeManager &manager, int32_t position, ApplyResult &result)
{
    std::vector<ModeRecord> modes;
    if (!manager.readDisplayModes(position, modes) || modes.empty()
        || sameMode(runningModeOf(modes.front()), result.switchedTo))
        return false;
    result.outcome = ApplyOutcome::ChangedMeanwhile;
    result.ranKnown = true;
    result.ran = runningModeOf(modes.front());
    return true;
}

} // namespace

std::string runningModeText(const RunningMode &mode)
{
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", double(mode.refreshRate));
    std::string text = rate;
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "@" + text;
}

std::string notSwitchedBackText(const std::string &display, const ApplyResult &result)
{
    return display + ": could not switch back to " + runningModeText(result.previous) + "; "
        + (result.ranKnown ? "it runs " + runningModeText(result.ran) : std::string("what it runs cannot be read"));
}

std::string modeAbsentText(const std::string &display, const std::string &mode)
{
    return display + " has no mode " + mode
        + ": it neither holds an override of it nor lists it among its modes. Nothing was switched.";
}

std::string switchedBackText(const std::string &subject, const ApplyResult &result)
{
    return subject + (result.switchBackWritten ? ": not kept, switched back to " : ": not kept; it still runs ")
        + runningModeText(result.previous);
}

std::string changedMeanwhileText(const std::string &display, const ApplyResult &result)
{
    return display + ": not kept; it runs " + runningModeText(result.ran) + " now, not "
        + runningModeText(result.switchedTo) + " as switched to, so it was not switched back";
}

ApplyResult applyOverrideMode(TarnixDisplayModeManager &manager, int32_t position, int32_t width, int32_t height,
                              int32_t refreshRate, const TakesNoWayBack &takesNoWayBack, const KeepsMode &keepsMode)
{
    ApplyResult result;
    if (position < 0 || std::size_t(position) >= manager.displayCount())
        return result;

    // What the display runs is remembered as its driver reads it, so that
    // the switch back can be held to the same read-back as the switch.
    std::vector<ModeRecord> modes;
    if (!manager.readDisplayModes(position, modes)) {
        result.outcome = ApplyOutcome::SwitchFailed;
        return result;
    }
    result.previous = runningModeOf(modes.front());
    if (!hasMode(manager, position, modes, width, height, refreshRate)) {
        result.outcome = ApplyOutcome::ModeAbsent;
        return result;
    }
    result.wayBack = wayBackOf(manager, position, shortDeviceName(manager.getDeviceName(position)));
    if (!result.wayBack.restorable && !takesNoWayBack(result.wayBack)) {
        result.outcome = ApplyOutcome::NoWayBack;
        return result;
    }

    ModeSwitchReport report;
    if (!manager.switchDisplayMode(position, width, height, refreshRate, &report)) {
        if (!report.written) {
            result.outcome = ApplyOutcome::SwitchFailed;
            return result;
        }
        // The display may run something nobody asked for (59.94 Hz for 60,
        // say): nobody can be asked to keep it, so it goes back at once,
        // unless the driver left it where it was.
        result.ranKnown = report.readBack;
        result.ran = runningModeOf(report);
        result.outcome = report.readBack && sameMode(result.ran, result.previous) ? ApplyOutcome::NotSwitched
                                                                                  : ApplyOutcome::NotVerified;
        if (result.outcome == ApplyOutcome::NotVerified)
            switchBack(manager, position, report, result);
        return result;
    }
    // The new mode runs while the question is open; only yes keeps it.
    result.switchedTo = runningModeOf(report);
    if (keepsMode(result.previous)) {
        result.outcome = ApplyOutcome::Kept;
        return result;
    }
    if (switchedElsewhere(manager, position, result))
        return result;
    result.outcome = ApplyOutcome::SwitchedBack;
    switchBack(manager, position, report, result);
    return result;
}
