/* SPDX-License-Identifier: MIT */
#include "CtlCommands.h"

#include "DisplayReport.h"
#include "ExitCodes.h"
#include "FilePlatform.h"
#include "OverrideCommands.h"
#include "OverrideFile.h"
#include "OverrideTiming.h"
#include "VrelRecords.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>

namespace {

const char *writeText(OverrideWrite write)
{
    switch (write) {
    case OverrideWrite::Written:
        return "written";
    case OverrideWrite::NoRoom:
        return "skipped, no room for another override";
    case OverrideWrite::Refused:
        return "refused by the driver";
    }
    return "";
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isYes(std::string answer)
{
    answer.erase(std::remove_if(answer.begin(), answer.end(), [](unsigned char c) { return std::isspace(c); }),
                 answer.end());
    answer = lowered(answer);
    return answer == "y" || answer == "yes";
}

std::string describe(const ModeTimingRecord &record)
{
    return modeText(record.width, record.height, record.refreshRate) + " " + timingStandardKey(record.timingStandard);
}

/* A running mode as the operator reads it: 1024x768@59.94, 1920x1080@60. */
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

bool holds(const TarnixDisplayModeManager &manager, int index, const ModeTimingRecord &wanted)
{
    const ModeTimingRecord *listed = manager.overrideRecords(index);
    return std::any_of(listed, listed + manager.overrideCount(index),
                       [&](const ModeTimingRecord &record) { return sameOverride(record, wanted); });
}

/* A removal matches an override of any standard with that mode. */
bool holdsMode(const TarnixDisplayModeManager &manager, int index, const ModeText &mode)
{
    const ModeTimingRecord *listed = manager.overrideRecords(index);
    return std::any_of(listed, listed + manager.overrideCount(index), [&](const ModeTimingRecord &record) {
        return record.width == mode.width && record.height == mode.height && record.refreshRate == mode.refreshRate;
    });
}

} // namespace

int CtlCommands::list(bool json)
{
    if (json)
        out << displayReportJson(manager).dump(2) << "\n";
    else
        out << displayReportText(manager);
    return ExitSuccess;
}

void CtlCommands::printWrites(const OverrideWrites &writes)
{
    for (std::size_t i = 0; i < writes.size(); ++i)
        out << shortDeviceName(manager.getDeviceName(int(i))) << ": " << writeText(writes[i]) << "\n";
}

int CtlCommands::addStandard(const ModeText &mode, int32_t standard, OverrideWrites *writesOut)
{
    OverrideWrites writes;
    const int32_t written = manager.addStandardOverride(mode.width, mode.height, mode.refreshRate, standard, &writes);
    printWrites(writes);
    if (writesOut)
        *writesOut = writes;
    if (written > 0)
        return ExitSuccess;
    err << kAddModeFailedText << "\n";
    return ExitCommandFailed;
}

int CtlCommands::addDetailed(const VideoTiming &timing, OverrideWrites *writesOut)
{
    OverrideWrites writes;
    const int32_t written = manager.addDetailedOverride(timing, &writes);
    printWrites(writes);
    if (writesOut)
        *writesOut = writes;
    if (written > 0)
        return ExitSuccess;
    err << kAddTimingFailedText << "\n";
    return ExitCommandFailed;
}

int CtlCommands::remove(const ModeText &mode)
{
    // A display that holds no such override has nothing to delete: asking
    // its driver anyway would report a refusal where nothing went wrong.
    const std::string wanted = modeText(mode.width, mode.height, mode.refreshRate);
    std::vector<int> holders;
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        if (holdsMode(manager, i, mode))
            holders.push_back(i);
    }
    if (holders.empty()) {
        out << wanted << ": held by no display\n";
        return ExitNotHeld;
    }
    const ModeTimingRecord record = removalRecord(mode.width, mode.height, mode.refreshRate);
    int removed = 0;
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        out << shortDeviceName(manager.getDeviceName(i)) << ": ";
        if (std::find(holders.begin(), holders.end(), i) == holders.end()) {
            out << "not held\n";
            continue;
        }
        const OverrideWrite write = manager.setOverrideOnDisplay(i, record);
        removed += write == OverrideWrite::Written;
        out << (write == OverrideWrite::Written ? "removed" : writeText(write)) << "\n";
    }
    if (removed > 0)
        return ExitSuccess;
    err << kRemoveFailedText << "\n";
    return ExitCommandFailed;
}

int32_t CtlCommands::findNamedDisplay(const std::string &name)
{
    // Exact names only, in any case: a script's typo must not pick one of
    // several displays whose names contain it.
    const std::string wanted = lowered(name);
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        const std::string device = manager.getDeviceName(i);
        if (!device.empty() && (lowered(device) == wanted || lowered(shortDeviceName(device)) == wanted))
            return i;
    }
    std::string names;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        names += (i == 0 ? "" : ", ") + shortDeviceName(manager.getDeviceName(i));
    err << "No display named \"" << name << "\"; the displays are " << names << ".\n";
    return -1;
}

bool CtlCommands::operatorKeepsMode(const AnswerReader &readAnswer, const std::string &question)
{
    if (interrupted())
        return false;
    if (!readAnswer)
        return true;
    out << question << std::flush;
    std::string answer;
    const ConsolePlatform::LineWait wait = readAnswer(answer);
    if (wait != ConsolePlatform::LineWait::Line)
        out << "\n";
    if (wait == ConsolePlatform::LineWait::TimedOut)
        out << "No answer in time.\n";
    if (wait == ConsolePlatform::LineWait::Interrupted)
        out << "Interrupted.\n";
    return wait == ConsolePlatform::LineWait::Line && isYes(answer) && !interrupted();
}

int CtlCommands::apply(const std::string &displayName, const ModeText &mode, const AnswerReader &readAnswer,
                       int timeoutSeconds)
{
    const int32_t position = findNamedDisplay(displayName);
    if (position < 0)
        return ExitDisplayNotFound;
    if (const int status = interrupted())
        return status;
    const std::string display = shortDeviceName(manager.getDeviceName(position));
    const std::string wanted = modeText(mode.width, mode.height, mode.refreshRate);
    const ApplyResult result = applyOverrideMode(
        manager, position, mode.width, mode.height, mode.refreshRate, [&](const RunningMode &previous) {
            return operatorKeepsMode(readAnswer,
                                     "Keep " + wanted + " on " + display + "? Switching back to "
                                         + runningModeText(previous) + " in " + std::to_string(timeoutSeconds)
                                         + " s [y/N] ");
        });
    return applyResult(result, display, wanted);
}

int CtlCommands::applyResult(const ApplyResult &result, const std::string &display, const std::string &wanted)
{
    const std::string previous = runningModeText(result.previous);
    switch (result.outcome) {
    case ApplyOutcome::DisplayNotFound:
        return ExitDisplayNotFound;
    case ApplyOutcome::SwitchFailed:
        err << kApplyFailedText << "\n";
        return ExitCommandFailed;
    case ApplyOutcome::NotVerified:
        out << display << ": ran " << (result.ranKnown ? runningModeText(result.ran) : std::string("an unknown mode"))
            << " instead of " << wanted << ", switched back to " << previous << "\n";
        err << kApplyFailedText << "\n";
        return interrupted() ? interrupted() : int(ExitCommandFailed);
    case ApplyOutcome::Kept:
        out << display << ": kept " << wanted << "\n";
        return ExitSuccess;
    case ApplyOutcome::SwitchedBack:
        out << display << ": not kept, switched back to " << previous << "\n";
        return interrupted() ? interrupted() : int(ExitModeNotKept);
    }
    return ExitCommandFailed;
}

int CtlCommands::exportTo(const std::string &path)
{
    const std::string text = overrideFileJson(manager).dump(2) + "\n";
    int count = 0;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        count += manager.overrideCount(i);
    const std::string summary = "Exported " + std::to_string(count) + " overrides of "
        + std::to_string(manager.displayCount()) + " displays to ";
    if (path == kStandardStreamName) {
        out << text << std::flush;
        if (!out) {
            err << "standard output: cannot be written\n";
            return ExitBadFile;
        }
        err << summary << "standard output\n";
        return ExitSuccess;
    }
    std::string reason;
    if (!FilePlatform::writeFileReplacing(path, text, reason)) {
        err << path << ": cannot be written: " << reason << "\n";
        return ExitBadFile;
    }
    out << summary << path << "\n";
    return ExitSuccess;
}

bool CtlCommands::readImportText(const std::string &path, std::string &text)
{
    std::stringstream read;
    if (path == kStandardStreamName) {
        read << (in ? *in : std::cin).rdbuf();
        text = read.str();
        return true;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << path << ": cannot be read: " << std::strerror(errno) << "\n";
        return false;
    }
    read << file.rdbuf();
    if (file.bad()) {
        err << path << ": cannot be read: " << std::strerror(errno) << "\n";
        return false;
    }
    text = read.str();
    return true;
}

bool CtlCommands::addFileOverride(const FileOverride &entry, bool dryRun, std::vector<int32_t> &plannedCounts)
{
    std::string lacking;
    std::string noRoom;
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        if (holds(manager, i, entry.record))
            continue;
        const std::string name = shortDeviceName(manager.getDeviceName(i));
        // The room rule of the writes, applied to what the run has planned
        // so far, so that a dry run promises only what the import would try.
        if (plannedCounts[std::size_t(i)] + 1 >= kMaxOverrides) {
            noRoom += (noRoom.empty() ? "" : ", ") + name;
            continue;
        }
        ++plannedCounts[std::size_t(i)];
        lacking += (lacking.empty() ? "" : ", ") + name;
    }
    const std::string skipped = noRoom.empty() ? "" : "; no room on " + noRoom;
    if (lacking.empty() && noRoom.empty()) {
        out << describe(entry.record) << ": present on every display\n";
        return true;
    }
    if (lacking.empty()) {
        out << describe(entry.record) << ": cannot be added" << skipped << "\n";
        return false;
    }
    if (dryRun) {
        out << describe(entry.record) << ": would add to " << lacking << skipped << "\n";
        return true;
    }
    out << describe(entry.record) << ": adding, lacking on " << lacking << skipped << "\n";
    OverrideWrites writes;
    const int32_t written = entry.record.timingStandard == StandardDetailed
        ? manager.addDetailedOverride(entry.timing, &writes)
        : manager.addStandardOverride(entry.record.width, entry.record.height, entry.record.refreshRate,
                                      entry.record.timingStandard, &writes);
    printWrites(writes);
    if (written > 0)
        return true;
    err << (entry.record.timingStandard == StandardDetailed ? kAddTimingFailedText : kAddModeFailedText) << "\n";
    return false;
}

int CtlCommands::importFrom(const std::string &path, bool dryRun)
{
    std::string text;
    if (!readImportText(path, text))
        return ExitBadFile;
    const std::string shownPath = path == kStandardStreamName ? "standard input" : path;
    std::vector<FileOverride> overrides;
    std::string error;
    if (!readOverrideFile(text, overrides, error)) {
        err << shownPath << ": " << error << "\n";
        return ExitBadFile;
    }
    std::vector<int32_t> plannedCounts;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        plannedCounts.push_back(manager.overrideCount(i));
    bool allTaken = true;
    for (const FileOverride &entry : overrides)
        allTaken = addFileOverride(entry, dryRun, plannedCounts) && allTaken;
    if (dryRun)
        out << "Dry run: nothing written. Whether the driver accepts each override is known only when writing.\n";
    return allTaken ? ExitSuccess : ExitCommandFailed;
}
