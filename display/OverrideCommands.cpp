// SPDX-License-Identifier: MIT
#include "OverrideCommands.h"

#include "TarnixDisplayModeManager.h"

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
