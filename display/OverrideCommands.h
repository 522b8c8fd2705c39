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
#include "WayBack.h"

#include <cstdint>
#include <functional>
#include <string>

class TarnixDisplayModeManager;

constexpr const char *kAddModeFailedText = "Could not add video mode!";
constexpr const char *kAddTimingFailedText = "Could not add detailed timing!";
constexpr const char *kRemoveFailedText = "Could not delete video mode!";
constexpr const char *kApplyFailedText = "Could not apply video mode!";
constexpr const char *kKeepModeQuestion = "Keep this mode?";
/* How long the question waits for an answer before switching back. */
constexpr int kKeepModeTimeoutSeconds = 15;

enum class ApplyOutcome {
    DisplayNotFound, /* nothing changed */
    ModeAbsent,      /* the display neither holds nor lists the mode: nothing was switched */
    NoWayBack,       /* what the display runs could not be restored (wayBack), and the caller did not
                        take that: nothing was switched */
    SwitchFailed,    /* the driver was never asked to switch: nothing changed */
    NotSwitched,     /* asked, but the display still runs the remembered mode: nothing to undo */
    NotVerified,     /* the display ran something else (ran): switched back, and that read back */
    Kept,            /* the operator kept the new mode */
    SwitchedBack,    /* any other answer: switched back, and that read back */
    NotSwitchedBack, /* the switch back did not read back as the remembered mode: the display runs ran */
    /* Not kept, but before the switch back the display ran ran, not the
     * mode switched to: somebody else switched it, so it was left as it is. */
    ChangedMeanwhile,
};

/* A display mode as the driver reads it back: the rate with the decimals
 * the driver reports (59.94, not 59). */
struct RunningMode {
    int32_t width = 0;
    int32_t height = 0;
    float refreshRate = 0.0f;
};

struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::DisplayNotFound;
    RunningMode previous; /* what the display ran before the switch, as the driver read it */
    RunningMode ran;      /* NotSwitched, NotVerified: what it ran after the switch;
                             NotSwitchedBack, ChangedMeanwhile: what it runs now; valid when ranKnown */
    RunningMode switchedTo; /* Kept, SwitchedBack, NotSwitchedBack, ChangedMeanwhile: the switch's read-back */
    bool ranKnown = false;
    bool switchBackWritten = false; /* false where a read-back showed the remembered mode already */
    WayBack wayBack;                /* whether what ran could be restored, as asked before the switch */
};

/* A running mode as the operator reads it: 1920x1080@60, 1920x1080@59.94. */
std::string runningModeText(const RunningMode &mode);

/* The texts both front ends give when a display is left where nobody put
 * it or a mode cannot be applied: "DISPLAY1: could not switch back to
 * 3840x2160@60; it runs 2560x1440@120", what the operator can do about
 * it, and an apply refused before any switch. */
std::string notSwitchedBackText(const std::string &display, const ApplyResult &result);
constexpr const char *kSwitchBackAdviceText = "Apply a mode the display can take.";
std::string modeAbsentText(const std::string &display, const std::string &mode);

/* What both front ends say after the question: "DISPLAY1: not kept,
 * switched back to 1920x1080@60" (SwitchedBack; the window names the mode
 * too, as subject "1280x1024@75 on DISPLAY1"), and where somebody else
 * switched the display meanwhile, "DISPLAY1: not kept; it runs
 * 1600x1200@60 now, not 1280x1024@75 as switched to, so it was not
 * switched back" (ChangedMeanwhile). */
std::string switchedBackText(const std::string &subject, const ApplyResult &result);
std::string changedMeanwhileText(const std::string &display, const ApplyResult &result);
/* Said when the question's time ran out with nobody answering. */
constexpr const char *kNoAnswerText = "No answer in time.";

/* Switches the display at position (a position in the manager's list; -1
 * for none) to a mode and asks keepsMode while the new mode runs. A switch
 * that does not verify is undone at once, before the caller's message, and
 * every switch back is read back: where it did not take, the outcome says
 * so and what the display runs. */
using KeepsMode = std::function<bool(const RunningMode &previous)>;
/* Asked before the switch where what the display runs could not be
 * restored by the switch back (wayBackOf): true switches all the same. */
using TakesNoWayBack = std::function<bool(const WayBack &wayBack)>;
ApplyResult applyOverrideMode(TarnixDisplayModeManager &manager, int32_t position, int32_t width, int32_t height,
                              int32_t refreshRate, const TakesNoWayBack &takesNoWayBack, const KeepsMode &keepsMode);

#endif
