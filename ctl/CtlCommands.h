/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's commands on a started manager: each prints what it did on
 * its output stream, a failure's message on its error stream, and returns
 * the process exit code (ExitCodes.h). The terminal, the clock and the
 * system's interrupts stay outside: apply is handed the reader of the
 * operator's answer and asks the caller whether an interrupt came.
 */
#ifndef DRELLIK_CTL_CTLCOMMANDS_H
#define DRELLIK_CTL_CTLCOMMANDS_H

#include "ConsolePlatform.h"
#include "DisplayMonitor.h"
#include "InputText.h"
#include "ModeText.h"
#include "TarnixDisplayModeManager.h"
#include "timing/Timing.h"

#include <functional>
#include <iostream>
#include <string>
#include <vector>

/* Reads one line of the operator's answer, waiting as the caller decided. */
using AnswerReader = std::function<ConsolePlatform::LineWait(std::string &line)>;

/* The exit status an interrupt calls for (128 + its number), 0 for none. */
using InterruptStatus = std::function<int()>;

/* How a baseline file is held against the displays. */
struct BaselineOptions {
    bool dryRun = false;     /* import: print the plan only */
    bool exact = false;      /* also what the displays hold and the file does not list */
    bool matchNames = false; /* each file display onto the display of its name */
    bool matchMonitors = false; /* each file display onto the display with its monitor */
    bool json = false;       /* check: the versioned JSON document */
};

/* What an import wrote and what it meant to write but did not (refused,
 * no room, or no display of that name here), and of that what a monitor
 * refused, for its exit code. A dry run counts what it would write. */
struct ImportTally {
    int written = 0;
    int notDone = 0;
    int outsideMonitor = 0;
};

/* A write or a removal as the display's override list, read back after
 * it, shows it: the driver's return code alone is not what happened. */
struct OverrideOutcome {
    OverrideWrite driver = OverrideWrite::Refused;
    bool shown = false;
};

/* The displays a write goes to, split by their monitors: those that take
 * it (all of them with --force) and those that refuse it. */
struct MonitorSplit {
    std::vector<int> taking;
    std::vector<int> refusing;
};

/* A display an override of the file goes to; on a full display the other
 * override of the mode it holds is removed first. */
struct OverrideTarget {
    int index = 0;
    std::string name;
    const ModeTimingRecord *removeFirst = nullptr;
};

class CtlCommands {
public:
    CtlCommands(TarnixDisplayModeManager &manager, std::ostream &out, std::ostream &err)
        : manager(manager), out(out), err(err)
    {
    }

    /* Asked before a switch and after the question; none: never interrupted. */
    void setInterruptStatus(InterruptStatus status) { interruptStatus = std::move(status); }

    /* Later commands act on this display only (--display); false, with
     * the names listed, when there is none of that name. */
    bool selectDisplay(const std::string &name);

    int list(bool json);
    /* Written to each display whose monitor takes it (ExitPartlyDone
     * where another's refused it). Each display's outcome goes to writes
     * as well, when given, for a caller that explains a refusal. */
    int addStandard(const ModeText &mode, int32_t standard, OverrideWrites *writes = nullptr);
    int addDetailed(const DisplayTiming::Timing &timing, OverrideWrites *writes = nullptr);
    /* The monitor's detailed timings, its native one first, as detailed
     * overrides on each display that lacks them and whose monitor takes
     * them; dryRun makes the same checks and prints what would be
     * written. */
    int addFromEdid(const MonitorEdid::Monitor &monitor, bool dryRun);
    int remove(const ModeText &mode);
    /* Without a reader the mode is kept without asking (--yes), unless an
     * interrupt came. timeoutSeconds is what the question tells. */
    int apply(const std::string &displayName, const ModeText &mode, const AnswerReader &readAnswer, int timeoutSeconds);
    /* Standard output for "-", whose failure the caller reports with the
     * system's reason; otherwise the file is replaced in one step, a
     * link's target so, and a device or pipe written in place. */
    int exportTo(const std::string &path);
    /* Adds what the displays lack (and with exact removes what the file
     * does not list). Standard input for "-". */
    int importFrom(const std::string &path, const BaselineOptions &options);
    /* Whether the displays hold what the file lists: ExitSuccess or
     * ExitNotCompliant, for detection scripts. */
    int check(const std::string &path, const BaselineOptions &options);
    /* The timings of the overrides held by the displays that refused the
     * last write (writes as addStandard or addDetailed gave them): what
     * their driver is known to take. */
    std::vector<DisplayTiming::Timing> timingsHeldByRefusers(const OverrideWrites &writes);
    /* Where each display's monitor is found; the system's unless set. */
    void setMonitorSource(MonitorSource source) { monitorSource = std::move(source); }
    /* --force: a mode outside a monitor's limits is written all the same. */
    void setForce(bool value) { force = value; }
    /* Whether the monitors of the displays take the record: false, with
     * each refusal printed and nothing written, when one does not and
     * there is no --force. Each display whose monitor is not known is
     * named once. */
    bool monitorsTake(const ModeTimingRecord &record, const std::vector<int> &displays);
    /* The same check for a write that goes where it is taken: each
     * refusal printed with its numbers (and, for a dry run, what would
     * happen), each display whose monitor is not known named once a
     * command. */
    MonitorSplit splitByMonitors(const ModeTimingRecord &record, const std::vector<int> &displays, bool dryRun);
    const MonitorSource &monitors() const { return monitorSource; }
    /* Reads the import text so instead of from standard input. */
    void setStandardInput(StandardInputReader reader) { readStandardInput = std::move(reader); }

private:
    std::vector<int> targets() const;
    /* How many overrides each display holds, for a run that plans. */
    std::vector<int32_t> overrideCounts() const;
    int writeToTargets(const ModeTimingRecord &record, const char *failureText, OverrideWrites *writes);
    int32_t findNamedDisplay(const std::string &name);
    bool operatorKeepsMode(const AnswerReader &readAnswer, const std::string &question);
    int applyResult(const struct ApplyResult &result, const std::string &display, const std::string &wanted);
    bool readBaseline(const std::string &path, std::vector<struct FileDisplay> &file);
    /* The file read and held against the displays; false, with the reason
     * printed, when it is refused. */
    bool planBaseline(const std::string &path, const BaselineOptions &options, struct OverridePlan &plan);
    void removeExtras(const struct OverridePlan &plan, bool dryRun, std::vector<int32_t> &plannedCounts,
                      ImportTally &tally);
    /* Ends the line the caller began with what the read-back shows;
     * true when the override is gone. */
    bool removeHeld(int index, const ModeTimingRecord &held);
    OverrideOutcome writeOverride(int index, const ModeTimingRecord &record);
    OverrideOutcome removeOverride(int index, const ModeTimingRecord &held);
    void putBack(const OverrideTarget &target, ImportTally &tally);
    /* "Not written to DISPLAY2: --force writes it all the same." after a
     * split that refused somewhere, unless --force wrote it anyway. */
    void sayNotWrittenTo(const MonitorSplit &split, bool dryRun);
    /* The displays of those lacking the entry whose monitors take it;
     * the others are refused and counted. */
    std::vector<int> heldToMonitors(const struct FileOverride &entry,
                                    const std::vector<const struct DisplayPlan *> &lacking, bool dryRun,
                                    ImportTally &tally);
    void addLacking(const struct OverridePlan &plan, bool dryRun, std::vector<int32_t> &plannedCounts,
                    ImportTally &tally);
    bool wantedEverywhere(const struct OverridePlan &plan, const struct FileOverride &entry) const;
    void writeEntry(const struct FileOverride &entry, const std::vector<OverrideTarget> &writes, ImportTally &tally);
    int interrupted() const { return interruptStatus ? interruptStatus() : 0; }

    TarnixDisplayModeManager &manager;
    std::ostream &out;
    std::ostream &err;
    StandardInputReader readStandardInput = FilePlatform::readStandardInput;
    InterruptStatus interruptStatus;
    int32_t selected = -1; /* --display; -1: every display */
    MonitorSource monitorSource = systemMonitorOf;
    bool force = false;
    /* The displays whose unknown monitor this command has named. */
    std::vector<int> namedUnknown;
};

#endif
