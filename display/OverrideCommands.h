/* SPDX-License-Identifier: MIT */
/*
 * The override commands as every front end carries them out: the dialog's
 * Add, Remove and Apply and drellikctl's commands share the records they
 * write, the display lookup, the switch back, and the operator's texts.
 * The question whether to keep a mode is the front end's own (a message
 * box, a terminal line), handed in as a callback.
 */
#ifndef DRELLIK_OVERRIDECOMMANDS_H
#define DRELLIK_OVERRIDECOMMANDS_H

#include "VrelRecords.h"

#include <cstdint>
#include <functional>
#include <string>

class TarnixDisplayModeManager;

constexpr const char *kAddModeFailedText = "Could not add video mode!";
constexpr const char *kAddTimingFailedText = "Could not add detailed timing!";
constexpr const char *kRemoveFailedText = "Could not delete video mode!";
constexpr const char *kApplyFailedText = "Could not apply video mode!";
constexpr const char *kKeepModeQuestion = "Keep this mode?";

enum class ApplyOutcome {
    DisplayNotFound, /* nothing changed */
    SwitchFailed,    /* the switch did not verify; not switched back */
    Kept,            /* the operator kept the new mode */
    SwitchedBack,    /* any other answer: the remembered mode was written again */
};

/* Switches the display named as the operator sees it (exact shortened
 * name first) to a mode and asks keepsMode while the new mode runs. */
ApplyOutcome applyOverrideMode(TarnixDisplayModeManager &manager, const std::string &displayName, int32_t width,
                               int32_t height, int32_t refreshRate, const std::function<bool()> &keepsMode);

#endif
