/* SPDX-License-Identifier: MIT */
#include "CtlCommands.h"

#include "DisplayReport.h"
#include "ExitCodes.h"
#include "FilePlatform.h"
#include "JsonMembers.h"
#include "OverrideCommands.h"
#include "OverrideFile.h"
#include "OverridePlan.h"
#include "OverrideTiming.h"
#include "VrelRecords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <ostream>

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

bool CtlCommands::selectDisplay(const std::string &name)
{
    selected = findNamedDisplay(name);
    return selected >= 0;
}

std::vector<int> CtlCommands::targets() const
{
    if (selected >= 0)
        return {selected};
    std::vector<int> all;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        all.push_back(i);
    return all;
}

int CtlCommands::writeToTargets(const ModeTimingRecord &record, const char *failureText, OverrideWrites *writes)
{
    int written = 0;
    if (writes)
        writes->clear();
    for (int i : targets()) {
        const OverrideWrite write = manager.setOverrideOnDisplay(i, record);
        written += write == OverrideWrite::Written;
        if (writes)
            writes->push_back(write);
        out << shortDeviceName(manager.getDeviceName(i)) << ": " << writeText(write) << "\n";
    }
    if (written > 0)
        return ExitSuccess;
    err << failureText << "\n";
    return ExitCommandFailed;
}

int CtlCommands::addStandard(const ModeText &mode, int32_t standard, OverrideWrites *writesOut)
{
    return writeToTargets(standardOverrideRecord(standard, mode.width, mode.height, mode.refreshRate),
                          kAddModeFailedText, writesOut);
}

int CtlCommands::addDetailed(const VideoTiming &timing, OverrideWrites *writesOut)
{
    ModeTimingRecord record;
    if (!buildDetailedOverride(timing, record)) {
        err << kAddTimingFailedText << "\n";
        return ExitCommandFailed;
    }
    return writeToTargets(record, kAddTimingFailedText, writesOut);
}

int CtlCommands::remove(const ModeText &mode)
{
    // A display that holds no such override has nothing to delete: asking
    // its driver anyway would report a refusal where nothing went wrong.
    const std::string wanted = modeText(mode.width, mode.height, mode.refreshRate);
    std::vector<int> holders;
    for (int i : targets()) {
        if (holdsMode(manager, i, mode))
            holders.push_back(i);
    }
    if (holders.empty()) {
        out << wanted << ": held by no display\n";
        return ExitNotHeld;
    }
    const ModeTimingRecord record = removalRecord(mode.width, mode.height, mode.refreshRate);
    int removed = 0;
    for (int i : targets()) {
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
    const int32_t position = findDisplayNamedExactly(manager, name);
    if (position < 0)
        err << "No display named \"" << name << "\"; the displays are " << displayNames(manager) << ".\n";
    return position;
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
        if (!out)
            return ExitBadFile;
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

bool CtlCommands::readBaseline(const std::string &path, std::vector<FileDisplay> &file)
{
    std::string text;
    std::string message;
    if (!readInputText(path, readStandardInput, text, message)) {
        err << message << "\n";
        return false;
    }
    std::string error;
    if (!readOverrideFile(text, file, error)) {
        err << inputName(path) << ": " << error << "\n";
        return false;
    }
    return true;
}

bool CtlCommands::removeExtras(const OverridePlan &plan, bool dryRun, std::vector<int32_t> &plannedCounts)
{
    bool allTaken = true;
    for (const DisplayPlan &display : plan.displays) {
        for (const ModeTimingRecord &extra : display.extra) {
            out << display.name << ": " << (dryRun ? "would remove " : "removing ") << describe(extra)
                << ", not in the file";
            --plannedCounts[std::size_t(display.index)];
            if (dryRun) {
                out << "\n";
                continue;
            }
            const OverrideWrite write = manager.setOverrideOnDisplay(
                display.index, removalRecord(extra.width, extra.height, extra.refreshRate));
            out << ": " << (write == OverrideWrite::Written ? "removed" : writeText(write)) << "\n";
            allTaken = allTaken && write == OverrideWrite::Written;
        }
    }
    return allTaken;
}

bool CtlCommands::addLacking(const OverridePlan &plan, bool dryRun, std::vector<int32_t> &plannedCounts)
{
    // Each override once, in file order, with the displays that lack it.
    std::vector<FileOverride> entries;
    for (const DisplayPlan &display : plan.displays) {
        for (const FileOverride &entry : display.wanted) {
            if (!listsOverride(entries, entry.record))
                entries.push_back(entry);
        }
    }
    bool allTaken = true;
    for (const FileOverride &entry : entries) {
        std::vector<int> lacking;
        std::string lackingNames;
        std::string noRoom;
        for (const DisplayPlan &display : plan.displays) {
            if (!listsOverride(display.lacking, entry.record))
                continue;
            // The room rule of the writes, applied to what the run has
            // planned so far, so that a dry run promises only what the
            // import would try.
            if (plannedCounts[std::size_t(display.index)] + 1 >= kMaxOverrides) {
                noRoom += (noRoom.empty() ? "" : ", ") + display.name;
                continue;
            }
            ++plannedCounts[std::size_t(display.index)];
            lacking.push_back(display.index);
            lackingNames += (lackingNames.empty() ? "" : ", ") + display.name;
        }
        const std::string skipped = noRoom.empty() ? "" : "; no room on " + noRoom;
        if (lacking.empty() && noRoom.empty()) {
            out << describe(entry.record) << ": present on "
                << (selected < 0 && plan.displays.size() == manager.displayCount() ? std::string("every display")
                                                                                   : "its displays")
                << "\n";
            continue;
        }
        if (lacking.empty()) {
            out << describe(entry.record) << ": cannot be added" << skipped << "\n";
            allTaken = false;
            continue;
        }
        out << describe(entry.record) << ": " << (dryRun ? "would add to " : "adding to ") << lackingNames << skipped
            << "\n";
        if (dryRun)
            continue;
        int written = 0;
        for (int index : lacking) {
            const OverrideWrite write = manager.setOverrideOnDisplay(index, entry.record);
            written += write == OverrideWrite::Written;
            out << shortDeviceName(manager.getDeviceName(index)) << ": " << writeText(write) << "\n";
        }
        if (written == 0) {
            err << (entry.record.timingStandard == StandardDetailed ? kAddTimingFailedText : kAddModeFailedText)
                << "\n";
            allTaken = false;
        }
    }
    return allTaken;
}

int CtlCommands::importFrom(const std::string &path, const BaselineOptions &options)
{
    std::vector<FileDisplay> file;
    if (!readBaseline(path, file))
        return ExitBadFile;
    const OverridePlan plan = planOverrides(manager, file, targets(), options.matchNames);
    std::vector<int32_t> plannedCounts;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        plannedCounts.push_back(manager.overrideCount(i));
    // Removals first: they make room for what the file adds.
    bool allTaken = !options.exact || removeExtras(plan, options.dryRun, plannedCounts);
    allTaken = addLacking(plan, options.dryRun, plannedCounts) && allTaken;
    for (const std::string &name : plan.absent)
        err << name << ": in the file, but no display of that name here\n";
    if (options.dryRun)
        out << "Dry run: nothing written. Whether the driver accepts each override is known only when writing.\n";
    return allTaken && plan.absent.empty() ? ExitSuccess : ExitCommandFailed;
}

int CtlCommands::check(const std::string &path, const BaselineOptions &options)
{
    std::vector<FileDisplay> file;
    if (!readBaseline(path, file))
        return ExitBadFile;
    const OverridePlan plan = planOverrides(manager, file, targets(), options.matchNames);
    bool compliant = plan.absent.empty();
    nlohmann::ordered_json displays = nlohmann::ordered_json::array();
    for (const DisplayPlan &display : plan.displays) {
        nlohmann::ordered_json missing = nlohmann::ordered_json::array();
        nlohmann::ordered_json extra = nlohmann::ordered_json::array();
        for (const FileOverride &entry : display.lacking) {
            missing.push_back(overrideJson(entry.record));
            if (!options.json)
                out << display.name << ": missing " << describe(entry.record) << "\n";
        }
        for (const ModeTimingRecord &record : options.exact ? display.extra : std::vector<ModeTimingRecord>()) {
            extra.push_back(overrideJson(record));
            if (!options.json)
                out << display.name << ": extra " << describe(record) << "\n";
        }
        const bool matches = missing.empty() && extra.empty();
        if (!options.json && matches)
            out << display.name << ": holds what the file lists\n";
        compliant = compliant && matches;
        displays.push_back(
            {{JsonMember::kName, display.name}, {JsonMember::kMissing, missing}, {JsonMember::kExtra, extra}});
    }
    for (const std::string &name : plan.absent) {
        if (!options.json)
            out << name << ": in the file, but no display of that name here\n";
    }
    if (options.json)
        out << nlohmann::ordered_json{{JsonMember::kFormat, kCheckFormat},
                                      {JsonMember::kVersion, kCheckVersion},
                                      {JsonMember::kCompliant, compliant},
                                      {JsonMember::kDisplays, displays},
                                      {JsonMember::kAbsent, plan.absent}}
                   .dump(2)
            << "\n";
    return compliant ? ExitSuccess : ExitNotCompliant;
}
