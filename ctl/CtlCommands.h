/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's commands on a started manager: each prints what it did on
 * its output stream, a failure's message on its error stream, and returns
 * the process exit code (ExitCodes.h). The terminal and the clock stay
 * outside: apply is handed the reader of the operator's answer.
 */
#ifndef DRELLIK_CTL_CTLCOMMANDS_H
#define DRELLIK_CTL_CTLCOMMANDS_H

#include "ConsolePlatform.h"
#include "ModeText.h"
#include "TarnixDisplayModeManager.h"

#include <functional>
#include <iosfwd>
#include <string>

/* Reads one line of the operator's answer, waiting as the caller decided. */
using AnswerReader = std::function<ConsolePlatform::LineWait(std::string &line)>;

class CtlCommands {
public:
    CtlCommands(TarnixDisplayModeManager &manager, std::ostream &out, std::ostream &err)
        : manager(manager), out(out), err(err)
    {
    }

    int list(bool json);
    int addStandard(const ModeText &mode, int32_t standard);
    int addDetailed(const VideoTiming &timing);
    int remove(const ModeText &mode);
    /* Without a reader the mode is kept without asking (--yes). */
    int apply(const std::string &displayName, const ModeText &mode, const AnswerReader &readAnswer);
    int exportTo(const std::string &path);
    int importFrom(const std::string &path, bool dryRun);

private:
    void printWrites(const OverrideWrites &writes);
    bool operatorKeepsMode(const AnswerReader &readAnswer);
    bool addFileOverride(const struct FileOverride &entry, bool dryRun);

    TarnixDisplayModeManager &manager;
    std::ostream &out;
    std::ostream &err;
};

#endif
