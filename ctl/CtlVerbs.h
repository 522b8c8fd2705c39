/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's verbs, one row each: its name and help line, whether it
 * writes to the driver (and so holds the displays' lock), whether it
 * needs the driver at all, how its options are set up and what runs it.
 * CtlProgram takes the lock and starts the driver from a row alone, so a
 * verb added here is locked as its row says and nowhere else.
 */
#ifndef DRELLIK_CTL_CTLVERBS_H
#define DRELLIK_CTL_CTLVERBS_H

#include "ConsolePlatform.h"
#include "CtlCommands.h"
#include "DisplayLock.h"
#include "ModeText.h"
#include "OverrideCommands.h"
#include "TimingCommands.h"
#include "VideoTiming.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

/* What the command line gave; each verb's options fill their own part. */
struct VerbArguments {
    int waitSeconds = kDefaultLockWaitSeconds;
    std::string onlyDisplay; /* --display; empty: every display */
    bool json = false;       /* list, timing */
    bool modelines = false;  /* list --modelines, timing --modeline */
    bool vics = false;       /* standards --vics */
    TimingRequest request;   /* timing, add */
    VideoTiming timing;      /* add-detailed */
    std::string modeline;    /* add-modeline: the text, read before the lock */
    std::string modelineName; /* add-modeline --name */
    ModeText mode;           /* remove, apply */
    std::string display;     /* apply */
    int timeout = kKeepModeTimeoutSeconds;
    bool yes = false;
    bool force = false; /* add, add-detailed, add-modeline, apply */
    std::string fromEdid; /* add --from-edid: a display, a file or - */
    std::string monitor;  /* timing --monitor: a display, a file or - */
    std::string path; /* export, import, check */
    std::string edidSource; /* edid: a display, a file or - */
    BaselineOptions baseline;
};

/* The console services apply asks for. The platform layer's in the
 * program; a test hands its own. */
struct VerbConsole {
    std::function<ConsolePlatform::LineWait(int timeoutSeconds, std::string &line)> readLine;
    std::function<void()> holdInterrupts;
    std::function<int()> interruptStatus;
    std::function<void()> interruptHandled;
};

/* What a verb runs with; manager and commands only for a verb that needs
 * the driver, started and past the start-up checks. */
struct VerbContext {
    const VerbArguments &arguments;
    std::ostream &out;
    std::ostream &err;
    const VerbConsole &console;
    TarnixDisplayModeManager *manager = nullptr;
    CtlCommands *commands = nullptr;
};

/* Whether a verb writes to the driver, which decides the lock. */
enum class Writes {
    No,
    Yes,
    UnlessDryRun, /* import, add --from-edid: --dry-run only reads */
};

enum class Driver { NotNeeded, Needed };

struct CtlVerb {
    const char *name;
    const char *description;
    Writes writes;
    Driver driver;
    void (*addOptions)(CLI::App &command, VerbArguments &arguments);
    /* What the verb reads from the operator before the lock is taken, so
     * that someone typing holds up nobody; the exit code, ExitSuccess to go
     * on. Null when it reads nothing. */
    int (*readInput)(const CLI::App &command, VerbArguments &arguments, std::ostream &err);
    int (*run)(const VerbContext &context);
};

/* In the order --help lists them. */
const std::vector<CtlVerb> &ctlVerbs();

/* The verb run when none is named: list. */
const CtlVerb &defaultVerb();

/* Whether this run of the verb writes, so holds the lock. */
bool verbWrites(const CtlVerb &verb, const VerbArguments &arguments);

#endif
