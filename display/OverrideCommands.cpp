// SPDX-License-Identifier: MIT
#include "OverrideCommands.h"

#include "TarnixDisplayModeManager.h"

ApplyOutcome applyOverrideMode(TarnixDisplayModeManager &manager, const std::string &displayName, int32_t width,
                               int32_t height, int32_t refreshRate, const std::function<bool()> &keepsMode)
{
    // By the name as shown, so that DISPLAY1 never switches DISPLAY10.
    const int32_t position = manager.findDisplayByName(displayName);
    if (position < 0)
        return ApplyOutcome::DisplayNotFound;

    const int32_t previousRefreshRate = manager.getCurrentRefreshRate(position);
    int32_t previousWidth = 0;
    int32_t previousHeight = 0;
    manager.getCurrentResolution(position, previousWidth, previousHeight);

    if (!manager.switchDisplayMode(position, width, height, refreshRate))
        return ApplyOutcome::SwitchFailed;
    // The new mode runs while the question is open; only yes keeps it.
    if (keepsMode())
        return ApplyOutcome::Kept;
    manager.switchDisplayMode(position, previousWidth, previousHeight, previousRefreshRate);
    return ApplyOutcome::SwitchedBack;
}
