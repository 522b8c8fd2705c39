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
    SwitchFailed,    /* the driver was never asked to switch: nothing changed */
    NotVerified,     /* the display did not run the mode as asked: switched back */
    Kept,            /* the operator kept the new mode */
    SwitchedBack,    /* any other answer: the remembered mode was written again */
};

/* A display mode as the system reports it or a read-back shows it. */
struct RunningMode {
    int32_t width = 0;
    int32_t height = 0;
    float refreshRate = 0.0f;
};

struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::DisplayNotFound;
    RunningMode previous; /* the mode remembered before the switch, written back */
    RunningMode ran;      /* NotVerified: what the display ran instead, if ranKnown */
    bool ranKnown = false;
};

/* Switches the display at position (a position in the manager's list; -1
 * for none) to a mode and asks keepsMode while the new mode runs. A
 * display left in a mode nobody confirmed is never the outcome: a switch
 * that does not verify is undone at once, before the caller's message. */
using KeepsMode = std::function<bool(const RunningMode &previous)>;
ApplyResult applyOverrideMode(TarnixDisplayModeManager &manager, int32_t position, int32_t width, int32_t height,
                              int32_t refreshRate, const KeepsMode &keepsMode);

#endif
