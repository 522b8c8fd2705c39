/* SPDX-License-Identifier: MIT */
#include "CtlCommands.h"

#include "DisplayReport.h"
#include "ExitCodes.h"
#include "OverrideCommands.h"
#include "OverrideFile.h"
#include "OverrideTiming.h"

#include <algorithm>
#include <cctype>
#include <fstream>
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

bool isYes(std::string answer)
{
    answer.erase(std::remove_if(answer.begin(), answer.end(), [](unsigned char c) { return std::isspace(c); }),
                 answer.end());
    std::transform(answer.begin(), answer.end(), answer.begin(), [](unsigned char c) { return std::tolower(c); });
    return answer == "y" || answer == "yes";
}

std::string describe(const ModeTimingRecord &record)
{
    return modeText(record.width, record.height, record.refreshRate) + " " + timingStandardKey(record.timingStandard);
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

int CtlCommands::addStandard(const ModeText &mode, int32_t standard)
{
    OverrideWrites writes;
    const int32_t written = manager.addStandardOverride(mode.width, mode.height, mode.refreshRate, standard, &writes);
    printWrites(writes);
    if (written > 0)
        return ExitSuccess;
    err << kAddModeFailedText << "\n";
    return ExitCommandFailed;
}

int CtlCommands::addDetailed(const VideoTiming &timing)
{
    OverrideWrites writes;
    const int32_t written = manager.addDetailedOverride(timing, &writes);
    printWrites(writes);
    if (written > 0)
        return ExitSuccess;
    err << kAddTimingFailedText << "\n";
    return ExitCommandFailed;
}

int CtlCommands::remove(const ModeText &mode)
{
    OverrideWrites writes;
    const int32_t written = manager.setOverrideOnAllDisplays(removalRecord(mode.width, mode.height, mode.refreshRate),
                                                             &writes);
    printWrites(writes);
    if (written > 0)
        return ExitSuccess;
    err << kRemoveFailedText << "\n";
    return ExitCommandFailed;
}

bool CtlCommands::operatorKeepsMode(const AnswerReader &readAnswer)
{
    if (!readAnswer)
        return true;
    out << kKeepModeQuestion << " [y/N] " << std::flush;
    std::string answer;
    const ConsolePlatform::LineWait wait = readAnswer(answer);
    if (wait != ConsolePlatform::LineWait::Line)
        out << "\n";
    if (wait == ConsolePlatform::LineWait::TimedOut)
        out << "No answer in time.\n";
    return wait == ConsolePlatform::LineWait::Line && isYes(answer);
}

int CtlCommands::apply(const std::string &displayName, const ModeText &mode, const AnswerReader &readAnswer)
{
    const ApplyOutcome outcome = applyOverrideMode(manager, displayName, mode.width, mode.height, mode.refreshRate,
                                                   [&] { return operatorKeepsMode(readAnswer); });
    const std::string wanted = modeText(mode.width, mode.height, mode.refreshRate);
    switch (outcome) {
    case ApplyOutcome::DisplayNotFound:
        err << "No display named " << displayName << ".\n";
        return ExitDisplayNotFound;
    case ApplyOutcome::SwitchFailed:
        err << kApplyFailedText << "\n";
        return ExitCommandFailed;
    case ApplyOutcome::Kept:
        out << displayName << ": kept " << wanted << "\n";
        return ExitSuccess;
    case ApplyOutcome::SwitchedBack:
        out << displayName << ": switched back from " << wanted << "\n";
        return ExitModeNotKept;
    }
    return ExitCommandFailed;
}

int CtlCommands::exportTo(const std::string &path)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << overrideFileJson(manager).dump(2) << "\n";
    file.close();
    if (!file) {
        err << path << ": cannot be written\n";
        return ExitBadFile;
    }
    int count = 0;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        count += manager.overrideCount(i);
    out << "Exported " << count << " overrides of " << manager.displayCount() << " displays to " << path << "\n";
    return ExitSuccess;
}

bool CtlCommands::addFileOverride(const FileOverride &entry, bool dryRun)
{
    std::string lacking;
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        const ModeTimingRecord *listed = manager.overrideRecords(i);
        const bool has = std::any_of(listed, listed + manager.overrideCount(i), [&](const ModeTimingRecord &record) {
            return sameOverride(record, entry.record);
        });
        if (!has)
            lacking += (lacking.empty() ? "" : ", ") + shortDeviceName(manager.getDeviceName(i));
    }
    if (lacking.empty()) {
        out << describe(entry.record) << ": present on every display\n";
        return true;
    }
    if (dryRun) {
        out << describe(entry.record) << ": would add, lacking on " << lacking << "\n";
        return true;
    }
    out << describe(entry.record) << ": adding, lacking on " << lacking << "\n";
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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << path << ": cannot be read\n";
        return ExitBadFile;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::vector<FileOverride> overrides;
    std::string error;
    if (!readOverrideFile(text.str(), overrides, error)) {
        err << path << ": " << error << "\n";
        return ExitBadFile;
    }
    bool allTaken = true;
    for (const FileOverride &entry : overrides)
        allTaken = addFileOverride(entry, dryRun) && allTaken;
    return allTaken ? ExitSuccess : ExitCommandFailed;
}
