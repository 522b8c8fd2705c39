// SPDX-License-Identifier: MIT
#include "OverrideCommands.h"

#include "TarnixDisplayModeManager.h"

#include <cstdio>

namespace {

/* Its read-back is not examined: a display that runs 59.94 Hz for 60 reads
 * back so whatever it is asked, and nothing better than the remembered
 * mode can be asked of it. */
void switchBack(TarnixDisplayModeManager &manager, int32_t position, const RunningMode &previous)
{
    // Through the same detour rule as any switch, so a driver that ran
    // something close to the remembered mode is programmed again.
    manager.switchDisplayMode(position, previous.width, previous.height, int32_t(previous.refreshRate));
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

ApplyResult applyOverrideMode(TarnixDisplayModeManager &manager, int32_t position, int32_t width, int32_t height,
                              int32_t refreshRate, const KeepsMode &keepsMode)
{
    ApplyResult result;
    if (position < 0 || std::size_t(position) >= manager.displayCount())
        return result;

    result.previous.refreshRate = float(manager.getCurrentRefreshRate(position));
    manager.getCurrentResolution(position, result.previous.width, result.previous.height);

    ModeSwitchReport report;
    if (!manager.switchDisplayMode(position, width, height, refreshRate, &report)) {
        if (!report.written) {
            result.outcome = ApplyOutcome::SwitchFailed;
            return result;
        }
        // The display may run something nobody asked for (59.94 Hz for 60,
        // say): nobody can be asked to keep it, so it goes back at once.
        result.outcome = ApplyOutcome::NotVerified;
        result.ranKnown = report.readBack;
        result.ran = {report.width, report.height, report.refreshRate};
        switchBack(manager, position, result.previous);
        return result;
    }
    // The new mode runs while the question is open; only yes keeps it.
    if (keepsMode(result.previous)) {
        result.outcome = ApplyOutcome::Kept;
        return result;
    }
    result.outcome = ApplyOutcome::SwitchedBack;
    switchBack(manager, position, result.previous);
    return result;
}
