/* SPDX-License-Identifier: MIT */
#include "CtlCommands.h"

#include "DisplayReport.h"
#include "ExitCodes.h"
#include "FilePlatform.h"
#include "HeldTimings.h"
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

/* What a write or a removal did, as the list read back after it shows. */
const char *writeText(const OverrideOutcome &outcome, bool removal)
{
    // The list decides before the driver's answer does: where the driver says Refused but the
    // override now shows, the text is still "written". The driver's answer matters only when shown
    // is false.
    if (outcome.shown)
        return removal ? "removed" : "written";
    switch (outcome.driver) {
    case OverrideWrite::Written:
        return removal ? "not removed: the driver said done, but its list read back still holds it"
                       : "not written: the driver said done, but its list read back does not show it";
    case OverrideWrite::NoRoom:
        return "skipped, no room for another override";
    case OverrideWrite::Refused:
        return "refused by the driver";
    }
    return "";
}

/* A write for a caller that explains refusals: one the list does not show
 * is no write, whatever the driver said. */
OverrideWrite reportedWrite(const OverrideOutcome &outcome)
{
    if (outcome.shown)
        return OverrideWrite::Written;
    // Only a Written that the list belies turns into Refused. NoRoom passes through, so the caller
    // can still tell a full display from a refusal.
    return outcome.driver == OverrideWrite::Written ? OverrideWrite::Refused : outcome.driver;
}

std::string lowered(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isYes(std::string answer)
{
    // Blanks go from the whole answer, not just its ends, so a trailing carriage return does no
    // harm and " Y es" counts as yes. An empty answer is a no.
    answer.erase(std::remove_if(answer.begin(), answer.end(), [](unsigned char c) { return std::isspace(c); }),
                 answer.end());
    answer = lowered(answer);
    return answer == "y" || answer == "yes";
}

std::string describe(const ModeTimingRecord &record)
{
    return modeText(record.width, record.height, record.refreshRate) + " " + timingStandardKey(record.timingStandard);
}

/* The override of that mode, of any standard; null for none. The driver
 * holds one override per mode. */
const ModeTimingRecord *heldOverride(const TarnixDisplayModeManager &manager, int index, const ModeText &mode)
{
    // The leading :: picks the function that takes width, height and refresh rate apart. No
    // standard is passed, so a caller that needs the exact override compares the record found with
    // sameOverride.
    return ::heldOverride(manager, index, mode.width, mode.height, mode.refreshRate);
}

/* A removal matches an override of any standard with that mode. */
bool holdsMode(const TarnixDisplayModeManager &manager, int index, const ModeText &mode)
{
    return heldOverride(manager, index, mode) != nullptr;
}

/* The file's override as check reports it: a standard one's timing is
 * the driver's to compute, so the file gives none to show. */
nlohmann::ordered_json fileOverrideJson(const FileOverride &entry)
{
    nlohmann::ordered_json json = overrideJson(entry.record);
    // Only the file's side loses this member: overrides a display holds go through overrideJson
    // directly and keep it.
    if (entry.record.timingStandard != StandardDetailed)
        json.erase(JsonMember::kTiming);
    return json;
}

std::string targetNames(const std::vector<OverrideTarget> &targets)
{
    std::string names;
    // The separator goes before each name but the first: targets A and B give "A, B", and no
    // targets give an empty text.
    for (const OverrideTarget &target : targets)
        names += (names.empty() ? "" : ", ") + target.name;
    return names;
}

/* The other override of the entry's mode the display holds; null for none. */
const DifferingOverride *differingOf(const DisplayPlan &display, const FileOverride &entry)
{
    const auto found = std::find_if(
        display.differing.begin(), display.differing.end(),
        [&](const DifferingOverride &shown) { return sameOverride(shown.wanted.record, entry.record); });
    // The pointer leads into display.differing, so it is good only while the plan stays unchanged;
    // addLacking hands the held record behind it on to writeEntry.
    return found == display.differing.end() ? nullptr : &*found;
}

/* The names of the displays a monitor refused. */
std::string refusedNames(const std::vector<const DisplayPlan *> &lacking, const std::vector<int> &taking)
{
    std::string names;
    for (const DisplayPlan *display : lacking) {
        // taking holds display indexes, as heldToMonitors returns them. With --force it holds all
        // of lacking, and no name is left to give.
        if (std::find(taking.begin(), taking.end(), display->index) == taking.end())
            names += (names.empty() ? "" : ", ") + display->name;
    }
    return names;
}

/* The exit code of a command that writes each override where it can: all
 * done, part done, refused by every monitor it was for, or nothing done. */
int tallyStatus(const ImportTally &tally)
{
    // For example, written 2 and notDone 1 gives ExitPartlyDone; written 0 with notDone 3 and
    // outsideMonitor 3 gives ExitOutsideMonitor, but with outsideMonitor 2 ExitCommandFailed. This
    // works only if a monitor's refusal is counted in both notDone and outsideMonitor. A run with
    // nothing to do is a success.
    if (tally.notDone == 0)
        return ExitSuccess;
    if (tally.written > 0)
        return ExitPartlyDone;
    return tally.notDone == tally.outsideMonitor ? ExitOutsideMonitor : ExitCommandFailed;
}

} // namespace

// The position in the result is the display's index. Imports and addFromEdid start their planned
// counts from it and then adjust them without asking the manager again.
std::vector<int32_t> CtlCommands::overrideCounts() const
{
    std::vector<int32_t> counts;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        counts.push_back(manager.overrideCount(i));
    return counts;
}

int CtlCommands::list(bool json)
{
    if (json)
        out << displayReportJson(manager).dump(2) << "\n";
    else
        out << displayReportText(manager);
    return ExitSuccess;
}

// A name that is not found leaves selected negative, which targets() reads as all displays, so the
// caller must stop on false.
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

// All or nothing, unlike the writes, which go on with the displays that remain: a single refusal
// gives false unless force is set.
bool CtlCommands::monitorsTake(const ModeTimingRecord &record, const std::vector<int> &displays)
{
    namedUnknown.clear();
    if (splitByMonitors(record, displays, false).taking.size() == displays.size())
        return true;
    err << "Nothing was written: " << kForceHintText << ".\n";
    return false;
}

// A display whose monitor could not be checked counts as taking the record. Refusals are said at
// once, one line each, while unchecked displays are gathered into one message at the end. dryRun
// changes only the wording.
MonitorSplit CtlCommands::splitByMonitors(const ModeTimingRecord &record, const std::vector<int> &displays,
                                          bool dryRun)
{
    const std::string mode = modeText(record.width, record.height, record.refreshRate);
    const char *forced = dryRun ? "; would be written all the same (--force)" : "; written all the same (--force)";
    std::vector<std::pair<std::string, std::string>> notChecked;
    MonitorSplit split;
    for (int i : displays) {
        const std::string display = shortDeviceName(manager.getDeviceName(i));
        const MonitorCheck check = checkOnMonitor(monitorSource(manager.getDeviceName(i)), record);
        // namedUnknown outlives the call, so a run that splits many records names an unchecked
        // display once. The commands clear it before their first split.
        const bool named = std::find(namedUnknown.begin(), namedUnknown.end(), i) != namedUnknown.end();
        if (check.verdict == MonitorCheck::Verdict::NotChecked && !named) {
            namedUnknown.push_back(i);
            notChecked.emplace_back(display, check.text);
        }
        if (check.verdict == MonitorCheck::Verdict::Refuses) {
            err << monitorRefusalText(display, record, check) << (force ? forced : "") << "\n";
            split.refusing.push_back(i);
            // With --force a refusing display lands in both lists: of two displays with one
            // refusing, taking has 1 without force and 2 with it, while refusing has 1 either way.
            // A caller must therefore look at taking, or at force, to know what was held back.
            if (!force)
                continue;
        }
        split.taking.push_back(i);
    }
    if (!notChecked.empty())
        err << notCheckedText(notChecked) << "\n";
    return split;
}

void CtlCommands::sayNotWrittenTo(const MonitorSplit &split, bool dryRun)
{
    // With force the refusing displays are written as well, so the sentence would be untrue.
    if (force || split.refusing.empty())
        return;
    std::string names;
    for (int i : split.refusing)
        names += (names.empty() ? "" : ", ") + shortDeviceName(manager.getDeviceName(i));
    err << (dryRun ? "Would not be written to " : "Not written to ") << names << ": " << kForceHintText << ".\n";
}

OverrideOutcome CtlCommands::writeOverride(int index, const ModeTimingRecord &record)
{
    const auto holds = [&] {
        const ModeText mode{record.width, record.height, record.refreshRate};
        const ModeTimingRecord *held = heldOverride(manager, index, mode);
        return held && sameOverride(*held, record);
    };
    // Must be read before the driver is asked: afterwards a new override and one that was there
    // already look the same. holds looks the override up anew at each call and wants all of it to
    // match, not just its mode.
    const bool heldBefore = holds();
    OverrideOutcome outcome;
    // The cases for shown: Written and in the list counts, even if held before; Refused counts
    // only if the override is in the list now and was not before; NoRoom does not count at all.
    outcome.driver = manager.setOverrideOnDisplay(index, record);
    // A refusal that leaves the list as it was wrote nothing, even where
    // the list held the same override already.
    outcome.shown = outcome.driver != OverrideWrite::NoRoom && holds()
        && (outcome.driver == OverrideWrite::Written || !heldBefore);
    return outcome;
}

OverrideOutcome CtlCommands::removeOverride(int index, const ModeTimingRecord &held)
{
    // Only the mode of held is used, so a bare removal record, as remove passes, serves as well as
    // the override itself.
    const ModeText mode{held.width, held.height, held.refreshRate};
    const bool heldBefore = holdsMode(manager, index, mode);
    OverrideOutcome outcome;
    outcome.driver = manager.setOverrideOnDisplay(index, removalRecord(held.width, held.height, held.refreshRate));
    // A refusal counts as a removal only if the mode was held before and is gone now. A driver
    // that says Written is believed as soon as the list lacks the mode.
    outcome.shown = !holdsMode(manager, index, mode) && (outcome.driver == OverrideWrite::Written || heldBefore);
    return outcome;
}

int CtlCommands::writeToTargets(const ModeTimingRecord &record, const char *failureText, OverrideWrites *writes)
{
    int written = 0;
    // Cleared before the first return, so answers left from an earlier try cannot pass for this
    // one's.
    if (writes)
        writes->clear();
    namedUnknown.clear();
    // The monitors of all targets are asked before the first write, so refusals are said before
    // any display changes.
    const MonitorSplit split = splitByMonitors(record, targets(), false);
    if (split.taking.empty()) {
        err << "Nothing was written: " << kForceHintText << ".\n";
        return ExitOutsideMonitor;
    }
    sayNotWrittenTo(split, false);
    for (int i : split.taking) {
        const OverrideOutcome write = writeOverride(i, record);
        written += write.shown;
        if (writes)
            writes->push_back(reportedWrite(write));
        out << shortDeviceName(manager.getDeviceName(i)) << ": " << writeText(write, false) << "\n";
    }
    // One display written is enough here; ExitPartlyDone stands for displays held back by their
    // monitors. A driver's refusal beside a successful write shows in that display's line, not in
    // the status.
    if (written > 0)
        return force || split.refusing.empty() ? ExitSuccess : ExitPartlyDone;
    err << failureText << "\n";
    return ExitCommandFailed;
}

std::vector<DisplayTiming::Timing> CtlCommands::timingsHeldByRefusers(const OverrideWrites &writes)
{
    return ::timingsHeldByRefusers(manager, targets(), writes);
}

int CtlCommands::addStandard(const ModeText &mode, int32_t standard, OverrideWrites *writesOut)
{
    return writeToTargets(standardOverrideRecord(standard, mode.width, mode.height, mode.refreshRate),
                          kAddModeFailedText, writesOut);
}

int CtlCommands::addDetailed(const DisplayTiming::Timing &timing, OverrideWrites *writesOut)
{
    ModeTimingRecord record;
    // Ends before any display is touched: a timing that gives no record does not reach the driver.
    if (!buildDetailedOverride(timing, record)) {
        err << kAddTimingFailedText << "\n";
        return ExitCommandFailed;
    }
    return writeToTargets(record, kAddTimingFailedText, writesOut);
}

namespace {

/* A timing of the monitor's, with the words add --from-edid prints. */
struct MonitorTiming {
    ModeTimingRecord record;
    std::string text;
};

/* The monitor's detailed timings as records, each once, the native one
 * first; those the record cannot hold are named on err and left out. */
std::vector<MonitorTiming> monitorTimings(const MonitorEdid::Monitor &monitor, std::ostream &err)
{
    std::vector<MonitorTiming> timings;
    for (std::size_t i = 0; i < monitor.detailedTimings.size(); ++i) {
        const DisplayTiming::Timing &timing = monitor.detailedTimings[i];
        const std::string size = std::to_string(timing.hDisplay) + "x" + std::to_string(timing.vDisplay);
        ModeTimingRecord record;
        if (!buildDetailedOverride(timing, record)) {
            // The build can fail because the record has no room for a value or because of the
            // timing itself. checkRecordFit tells these apart: if the timing fits, timingProblem
            // supplies the reason. The printed number counts from 1, so index 0 is "detailed
            // timing 1".
            const DisplayTiming::RecordFit fit = DisplayTiming::checkRecordFit(timing);
            err << size << " (detailed timing " << i + 1 << "): not written: "
                << (fit.fits ? DisplayTiming::timingProblem(timing) : fit.message) << "\n";
            continue;
        }
        // Built records are compared, not the EDID's timings, because the record is what the
        // driver gets: two timings that give the same record would be one override.
        const bool repeated = std::any_of(timings.begin(), timings.end(),
                                          [&](const MonitorTiming &seen) { return sameOverride(seen.record, record); });
        if (repeated)
            continue;
        // i is the position in the EDID, not in timings. If the first timing cannot be built, no
        // later one is called native in its place.
        const bool native = i == 0 && monitor.preferredTiming();
        timings.push_back({record, modeText(record.width, record.height, record.refreshRate) +
                                       (native ? " (the monitor's native timing)" : "")});
    }
    return timings;
}

} // namespace

int CtlCommands::addFromEdid(const MonitorEdid::Monitor &monitor, bool dryRun)
{
    const std::vector<MonitorTiming> timings = monitorTimings(monitor, err);
    if (timings.empty()) {
        err << "The EDID gives no detailed timing the driver's record holds; nothing was written.\n";
        return ExitCommandFailed;
    }
    ImportTally tally;
    // Only a dry run uses these counts; in a real run the driver's answer tells whether there was
    // room.
    std::vector<int32_t> plannedCounts = overrideCounts();
    namedUnknown.clear();
    for (const MonitorTiming &timing : timings) {
        out << timing.text << ":\n";
        const ModeText mode{timing.record.width, timing.record.height, timing.record.refreshRate};
        std::vector<int> lacking;
        for (int i : targets()) {
            const ModeTimingRecord *held = heldOverride(manager, i, mode);
            const std::string display = shortDeviceName(manager.getDeviceName(i));
            // An override already held is neither written nor undone, so repeating the command on
            // displays that hold all the timings ends in ExitSuccess. Another override of the same
            // mode counts as not done.
            if (held && sameOverride(*held, timing.record))
                out << "  " << display << ": held\n";
            else if (held) {
                // One override per mode: the operator's own stays.
                out << "  " << display << ": holds " << describe(*held) << " for this mode; left as it is\n";
                ++tally.notDone;
            } else
                lacking.push_back(i);
        }
        if (lacking.empty())
            continue;
        const MonitorSplit split = splitByMonitors(timing.record, lacking, dryRun);
        sayNotWrittenTo(split, dryRun);
        // Goes over lacking, not split.taking, so that a refused display gets its line under the
        // timing too.
        for (int i : lacking) {
            const std::string display = shortDeviceName(manager.getDeviceName(i));
            if (std::find(split.taking.begin(), split.taking.end(), i) == split.taking.end()) {
                out << "  " << display << (dryRun ? ": would not be written" : ": not written")
                    << ", outside its monitor's limits\n";
                ++tally.notDone;
                ++tally.outsideMonitor;
                continue;
            }
            // The room rule of the write, on what the run has planned.
            if (dryRun && ++plannedCounts[std::size_t(i)] >= kMaxOverrides) {
                // The count was raised before the comparison and stays raised. If kMaxOverrides
                // were 10, a display holding 8 would get one more, at 9, and the next would be
                // skipped, at 10.
                out << "  " << display << ": would be skipped, no room for another override\n";
                ++tally.notDone;
                continue;
            }
            // A dry run makes up an outcome that is shown, so the tally below counts it like a
            // real write; the driver is not asked.
            const OverrideOutcome write = dryRun ? OverrideOutcome{OverrideWrite::Written, true}
                                                 : writeOverride(i, timing.record);
            out << "  " << display << ": " << (dryRun ? "would be written" : writeText(write, false)) << "\n";
            // The condition picks the counter itself, and the increment then applies to that one.
            ++(write.shown ? tally.written : tally.notDone);
        }
    }
    return tallyStatus(tally);
}

int CtlCommands::remove(const ModeText &mode)
{
    // A display that holds no such override has nothing to delete: asking
    // its driver anyway would report a refusal where nothing went wrong.
    const std::string wanted = modeText(mode.width, mode.height, mode.refreshRate);
    // The holders are found before anything is removed, which lets a mode that nobody holds end in
    // ExitNotHeld without a call to the driver.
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
    // All targets are gone through again, not just the holders, so each display gets a line.
    for (int i : targets()) {
        out << shortDeviceName(manager.getDeviceName(i)) << ": ";
        if (std::find(holders.begin(), holders.end(), i) == holders.end()) {
            out << "not held\n";
            continue;
        }
        const OverrideOutcome removal = removeOverride(i, record);
        removed += removal.shown;
        out << writeText(removal, true) << "\n";
    }
    // One removal is enough for success; one that failed beside it is told in its display's line
    // only.
    if (removed > 0)
        return ExitSuccess;
    err << kRemoveFailedText << "\n";
    return ExitCommandFailed;
}

int32_t CtlCommands::findNamedDisplay(const std::string &name)
{
    const int32_t position = findDisplayNamedExactly(manager, name);
    // The message is given here, so callers only have to turn a negative position into their own
    // status.
    if (position < 0)
        err << "No display named \"" << name << "\"; the displays are " << displayNames(manager) << ".\n";
    return position;
}

bool CtlCommands::operatorKeepsMode(const AnswerReader &readAnswer, const std::string &question)
{
    // False stands for switching back. An interrupt that came before the question counts as a no
    // without asking; with no reader there is nobody to ask, and the mode is kept.
    if (interrupted())
        return false;
    if (!readAnswer)
        return true;
    // The question ends without a line break, so it is flushed: otherwise it could sit in a buffer
    // while readAnswer waits for its answer.
    out << question << std::flush;
    if (!out) {
        // Nobody can have read a question that was never written.
        err << "\nThe question could not be written to standard output; switching back.\n";
        return false;
    }
    std::string answer;
    const ConsolePlatform::LineWait wait = readAnswer(answer);
    // An answer's own Enter has ended the line on the terminal; after a timeout or an interrupt
    // the cursor still stands behind the question.
    if (wait != ConsolePlatform::LineWait::Line)
        out << "\n";
    if (wait == ConsolePlatform::LineWait::TimedOut)
        out << kNoAnswerText << "\n";
    if (wait == ConsolePlatform::LineWait::Interrupted)
        out << "Interrupted.\n";
    // interrupted() is asked once more, so an interrupt that arrives while a "yes" is being typed
    // still switches back.
    return wait == ConsolePlatform::LineWait::Line && isYes(answer) && !interrupted();
}

int CtlCommands::apply(const std::string &displayName, const ModeText &mode, const AnswerReader &readAnswer,
                       int timeoutSeconds)
{
    const int32_t position = findNamedDisplay(displayName);
    if (position < 0)
        return ExitDisplayNotFound;
    // A status other than 0 means an interrupt. Nothing has been switched at this point, so there
    // is nothing to undo.
    if (const int status = interrupted())
        return status;
    const std::string display = shortDeviceName(manager.getDeviceName(position));
    const std::string wanted = modeText(mode.width, mode.height, mode.refreshRate);
    // Only an override's timing is the operator's: a mode the display
    // lists is the driver's own, made for the monitor it found.
    if (const ModeTimingRecord *held = heldOverride(manager, position, mode)) {
        // Asks the monitor of this one display only; with --force a refusal is said but the
        // override passes.
        if (!monitorsTake(*held, {position}))
            return ExitOutsideMonitor;
    }
    // Called with a problem about the way back; the value returned says whether to switch in spite
    // of it. The problem is explained here, which is why applyResult prints nothing for NoWayBack.
    const TakesNoWayBack forcedOnly = [&](const WayBack &wayBack) {
        err << wayBack.problem << (force ? "; switching all the same (--force)" : "") << "\n";
        if (!force)
            err << wayBack.advice << "\nNothing was switched: --force switches all the same.\n";
        return force;
    };
    const ApplyResult result = applyOverrideMode(
        manager, position, mode.width, mode.height, mode.refreshRate, forcedOnly, [&](const RunningMode &previous) {
            // The seconds are only text here. The waiting is done by readAnswer, so the caller
            // must make both from the same number or the question promises a wrong time.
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
    // An interrupt that came meanwhile decides the code, unless the display
    // was left in a mode nobody confirmed: that the caller must hear.
    const auto endedBy = [this](ExitCode code) { return interrupted() ? interrupted() : int(code); };
    switch (result.outcome) {
    case ApplyOutcome::DisplayNotFound:
        return ExitDisplayNotFound;
    case ApplyOutcome::ModeAbsent:
        err << modeAbsentText(display, wanted) << "\n";
        return ExitModeAbsent;
    case ApplyOutcome::NoWayBack:
        return ExitNoWayBack;
    case ApplyOutcome::SwitchFailed:
        err << kApplyFailedText << "\n";
        return ExitCommandFailed;
    case ApplyOutcome::NotSwitched:
        out << display << ": the driver did not switch to " << wanted << "; it still runs " << previous << "\n";
        err << kApplyFailedText << "\n";
        return endedBy(ExitCommandFailed);
    case ApplyOutcome::NotVerified:
        // result.ran is read only where ranKnown is set; otherwise the text says that the mode is
        // unknown.
        out << display << ": ran " << (result.ranKnown ? runningModeText(result.ran) : std::string("an unknown mode"))
            << " instead of " << wanted << ", switched back to " << previous << "\n";
        err << kApplyFailedText << "\n";
        return endedBy(ExitCommandFailed);
    // endedBy is not used here: the mode is confirmed and stays, so an interrupt after the answer
    // does not turn the success into something else.
    case ApplyOutcome::Kept:
        out << display << ": kept " << wanted << "\n";
        return ExitSuccess;
    case ApplyOutcome::SwitchedBack:
        out << switchedBackText(display, result) << "\n";
        return endedBy(ExitModeNotKept);
    case ApplyOutcome::ChangedMeanwhile:
        out << changedMeanwhileText(display, result) << "\n";
        return endedBy(ExitModeNotKept);
    case ApplyOutcome::NotSwitchedBack:
        err << notSwitchedBackText(display, result) << "\n" << kSwitchBackAdviceText << "\n";
        return ExitNotSwitchedBack;
    }
    // Reached only by an outcome that the switch does not name.
    return ExitCommandFailed;
}

int CtlCommands::exportTo(const std::string &path)
{
    // The text covers all displays, and so does the count below: a display chosen with
    // selectDisplay does not narrow an export.
    const std::string text = overrideFileJson(manager, monitorSource).dump(2) + "\n";
    int count = 0;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        count += manager.overrideCount(i);
    const std::string summary = "Exported " + std::to_string(count) + " overrides of "
        + std::to_string(manager.displayCount()) + " displays to ";
    // The summary goes to err in this case, so standard output carries the JSON alone and can be
    // fed to another program. The flush comes before the test because a write error may show only
    // then.
    if (path == kStandardStreamName) {
        out << text << std::flush;
        if (!out)
            return ExitBadFile;
        err << summary << "standard output\n";
        return ExitSuccess;
    }
    std::string reason;
    // The summary is printed only after the file has been written, so it does not announce an
    // export that failed.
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
    // Text that cannot be read and text that cannot be understood both give false. The first
    // message is printed as it comes; the second gets the input's name in front.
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

bool CtlCommands::planBaseline(const std::string &path, const BaselineOptions &options, OverridePlan &plan)
{
    std::vector<FileDisplay> file;
    if (!readBaseline(path, file))
        return false;
    PlanMatching matching;
    matching.byNames = options.matchNames;
    matching.byMonitors = options.matchMonitors;
    if (options.matchMonitors) {
        // Each display adds one entry, nullopt where its monitor is not known, so that the
        // position in monitors stays the display's index. Skipping an unknown one would shift the
        // later identities onto the wrong displays. The monitors are read only when matching asks
        // for them.
        for (int i = 0; i < int(manager.displayCount()); ++i) {
            const DisplayMonitor monitor = monitorSource(manager.getDeviceName(i));
            matching.monitors.push_back(monitor.state == DisplayMonitor::State::Known
                                            ? std::optional<MonitorEdid::Identity>(monitor.monitor.identity)
                                            : std::nullopt);
        }
    }
    std::string error;
    if (!planOverrides(manager, file, targets(), matching, plan, error)) {
        err << (path == kStandardStreamName ? "standard input" : path) << ": " << error << "\n";
        return false;
    }
    return true;
}

void CtlCommands::removeExtras(const OverridePlan &plan, bool dryRun, std::vector<int32_t> &plannedCounts,
                               ImportTally &tally)
{
    for (const DisplayPlan &display : plan.displays) {
        for (const ModeTimingRecord &extra : display.extra) {
            // The line is left open: removeHeld ends it with the result, and a dry run with a bare
            // line break.
            out << display.name << ": " << (dryRun ? "would remove " : "removing ") << describe(extra)
                << ", not in the file";
            // Lowered in a dry run as well, because addLacking gets the same counts afterwards and
            // must see the room these removals are to make.
            --plannedCounts[std::size_t(display.index)];
            if (dryRun) {
                out << "\n";
                continue;
            }
            ++(removeHeld(display.index, extra) ? tally.written : tally.notDone);
        }
    }
}

bool CtlCommands::removeHeld(int index, const ModeTimingRecord &held)
{
    const OverrideOutcome removal = removeOverride(index, held);
    // Finishes a line its caller has begun with the display's name and the override, hence the
    // leading colon.
    out << ": " << writeText(removal, true) << "\n";
    return removal.shown;
}

void CtlCommands::addLacking(const OverridePlan &plan, bool dryRun, std::vector<int32_t> &plannedCounts,
                             ImportTally &tally)
{
    // Each override once, in file order, with the displays that lack it.
    std::vector<FileOverride> entries;
    for (const DisplayPlan &display : plan.displays) {
        for (const FileOverride &entry : display.wanted) {
            // An override that three displays want becomes one entry, and so gets one pass of
            // checks and one summary line for all three.
            if (!listsOverride(entries, entry.record))
                entries.push_back(entry);
        }
    }
    for (const FileOverride &entry : entries) {
        std::vector<OverrideTarget> adding;
        std::vector<OverrideTarget> replacing;
        std::string noRoom;
        std::vector<const DisplayPlan *> lacking;
        for (const DisplayPlan &display : plan.displays) {
            // A display that holds the entry already, or does not want it, stays out. An empty
            // lacking thus means that the entry is present wherever it is wanted.
            if (listsOverride(display.lacking, entry.record) || differingOf(display, entry))
                lacking.push_back(&display);
        }
        // The monitors come before the room rule, so a refused display takes up no planned room
        // and is not counted as undone a second time.
        const std::vector<int> taking = heldToMonitors(entry, lacking, dryRun, tally);
        for (const DisplayPlan *display : lacking) {
            if (std::find(taking.begin(), taking.end(), display->index) == taking.end())
                continue;
            const DifferingOverride *differing = differingOf(*display, entry);
            // The room rule of the writes, applied to what the run has
            // planned so far, so that a dry run promises only what the
            // import would try. A replacement keeps the count, but the
            // write asks for room all the same: on a full display the
            // other override of the mode is removed first.
            int32_t &planned = plannedCounts[std::size_t(display->index)];
            // If kMaxOverrides were 10: at 8 planned the entry is added. At 9 the display is full,
            // so a new mode is skipped, but a replacement goes ahead with the old override removed
            // first. At 10 even a replacement is skipped, since one removal leaves 9, which is
            // still full.
            const bool full = planned + 1 >= kMaxOverrides;
            if (full && (!differing || planned >= kMaxOverrides)) {
                noRoom += (noRoom.empty() ? "" : ", ") + display->name;
                ++tally.notDone;
                continue;
            }
            if (differing) {
                // The last member is set only on a full display; null lets the driver replace the
                // override in a single write. It points into the plan, so the plan must outlive
                // writeEntry.
                replacing.push_back({display->index, display->name, full ? &differing->held : nullptr});
                continue;
            }
            // Counted at once, so the next entry finds this display one fuller.
            ++planned;
            adding.push_back({display->index, display->name, nullptr});
        }
        std::string skipped = noRoom.empty() ? "" : "; no room on " + noRoom;
        if (taking.size() < lacking.size())
            skipped += "; outside the monitor's limits on " + refusedNames(lacking, taking);
        // With nothing to write there are two cases: no display lacks the entry, or monitors and
        // room have ruled out those that do, and skipped names them.
        if (adding.empty() && replacing.empty()) {
            if (lacking.empty())
                out << describe(entry.record) << ": present on "
                    << (wantedEverywhere(plan, entry) ? std::string("every display") : "its displays") << "\n";
            else
                out << describe(entry.record) << ": cannot be added" << skipped << "\n";
            continue;
        }
        std::string doing;
        if (!adding.empty())
            doing = (dryRun ? "would add to " : "adding to ") + targetNames(adding);
        if (!replacing.empty())
            doing += (doing.empty() ? "" : "; ") + std::string(dryRun ? "would replace" : "replacing")
                + " another override of the mode on " + targetNames(replacing);
        out << describe(entry.record) << ": " << doing << skipped << "\n";
        // The summary is complete, so the lists can be joined, additions first. From here on
        // removeFirst alone marks a target that needs room made. A dry run counts the joined list
        // as written.
        adding.insert(adding.end(), replacing.begin(), replacing.end());
        if (dryRun)
            tally.written += int(adding.size());
        else
            writeEntry(entry, adding, tally);
    }
}

std::vector<int> CtlCommands::heldToMonitors(const FileOverride &entry, const std::vector<const DisplayPlan *> &lacking,
                                             bool dryRun, ImportTally &tally)
{
    std::vector<int> displays;
    for (const DisplayPlan *display : lacking)
        displays.push_back(display->index);
    const MonitorSplit split = splitByMonitors(entry.record, displays, dryRun);
    sayNotWrittenTo(split, dryRun);
    // With three displays and one refusing, refused is 1 and both counters rise by 1, as
    // tallyStatus needs. With --force taking holds all three and refused is 0.
    const int refused = int(displays.size() - split.taking.size());
    tally.notDone += refused;
    tally.outsideMonitor += refused;
    return split.taking;
}

bool CtlCommands::wantedEverywhere(const OverridePlan &plan, const FileOverride &entry) const
{
    // "every display" is claimed only if no display was selected, the plan covers as many displays
    // as there are, and each of them wants the entry. The caller has found that none lacks it, so
    // wanted here means held.
    return selected < 0 && plan.displays.size() == manager.displayCount()
        && std::all_of(plan.displays.begin(), plan.displays.end(),
                       [&](const DisplayPlan &display) { return listsOverride(display.wanted, entry.record); });
}

void CtlCommands::writeEntry(const FileOverride &entry, const std::vector<OverrideTarget> &writes, ImportTally &tally)
{
    int written = 0;
    for (const OverrideTarget &target : writes) {
        // What is removed for room is a means, not a change the file asks
        // for: only the write counts, and a failed one gets it back.
        bool removed = false;
        if (target.removeFirst) {
            out << target.name << ": removing " << describe(*target.removeFirst) << " first, for room";
            // removed remembers whether the old override is really gone. The removal is not
            // tallied; a failed one still lets the write be tried.
            removed = removeHeld(target.index, *target.removeFirst);
        }
        const OverrideOutcome write = writeOverride(target.index, entry.record);
        written += write.shown;
        ++(write.shown ? tally.written : tally.notDone);
        out << target.name << ": " << writeText(write, false) << "\n";
        // If the removal itself failed, the old override still stands and there is nothing to put
        // back.
        if (removed && !write.shown)
            putBack(target, tally);
    }
    // Said once for the entry, and only if no display took it; single failures show in the
    // displays' own lines.
    if (written == 0)
        err << (entry.record.timingStandard == StandardDetailed ? kAddTimingFailedText : kAddModeFailedText) << "\n";
}

void CtlCommands::putBack(const OverrideTarget &target, ImportTally &tally)
{
    // removeFirst must be set, as it is used without a test; writeEntry calls this only after a
    // removal made through it.
    const ModeTimingRecord &held = *target.removeFirst;
    out << target.name << ": putting " << describe(held) << " back";
    const OverrideOutcome write = writeOverride(target.index, held);
    out << ": " << (write.shown ? "put back" : writeText(write, false)) << "\n";
    // A restored override leaves the tally alone, since writeEntry has already counted the failed
    // write. One that is lost adds a second notDone for the same target.
    if (write.shown)
        return;
    err << target.name << ": " << describe(held) << " was removed for room and could not be put back; add it "
        << "again to have it\n";
    ++tally.notDone;
}

int CtlCommands::importFrom(const std::string &path, const BaselineOptions &options)
{
    OverridePlan plan;
    if (!planBaseline(path, options, plan))
        return ExitBadFile;
    // Read before the first removal or write; from then on removeExtras and addLacking keep the
    // counts up to date by themselves.
    std::vector<int32_t> plannedCounts = overrideCounts();
    ImportTally tally;
    namedUnknown.clear();
    // Removals first: they make room for what the file adds.
    if (options.exact)
        removeExtras(plan, options.dryRun, plannedCounts, tally);
    addLacking(plan, options.dryRun, plannedCounts, tally);
    for (const AbsentDisplay &absent : plan.absent)
        err << absent.name << ": in the file, but " << absent.why << "\n";
    // Absent displays raise notDone but not outsideMonitor, so a run with one of them cannot end
    // in ExitOutsideMonitor.
    tally.notDone += int(plan.absent.size());
    // A dry run has no partly done status: with written 3 and notDone 1 it returns
    // ExitCommandFailed, where a real import would return ExitPartlyDone.
    if (options.dryRun) {
        out << "Dry run: nothing written. Whether the driver accepts each override is known only when writing.\n";
        // Nothing was written: 1 says that something could not be tried,
        // 18 that every monitor it was for refused it.
        return tally.notDone == 0 ? ExitSuccess
            : tally.written == 0 && tally.notDone == tally.outsideMonitor ? ExitOutsideMonitor
                                                                          : ExitCommandFailed;
    }
    return tallyStatus(tally);
}

int CtlCommands::check(const std::string &path, const BaselineOptions &options)
{
    OverridePlan plan;
    if (!planBaseline(path, options, plan))
        return ExitBadFile;
    // One display that is in the file but absent is enough to fail the check; the loop below can
    // only turn true into false.
    bool compliant = plan.absent.empty();
    nlohmann::ordered_json displays = nlohmann::ordered_json::array();
    for (const DisplayPlan &display : plan.displays) {
        // A mode held with another timing: the file's override is missing,
        // and with --exact the one held is extra.
        nlohmann::ordered_json missing = nlohmann::ordered_json::array();
        nlohmann::ordered_json extra = nlohmann::ordered_json::array();
        std::string text;
        for (const FileOverride &entry : display.lacking) {
            missing.push_back(fileOverrideJson(entry));
            text += display.name + ": missing " + describe(entry.record) + "\n";
        }
        for (const DifferingOverride &differing : display.differing) {
            missing.push_back(fileOverrideJson(differing.wanted));
            if (options.exact)
                extra.push_back(overrideJson(differing.held));
            // The text gives one line with the difference, even where the JSON has two entries for
            // it.
            text += display.name + ": " + describe(differing.wanted.record)
                + " differs: " + overrideDifference(differing.held, differing.wanted.record) + "\n";
        }
        // Without --exact the loop runs over an empty list, so extra overrides are neither shown
        // nor held against the display.
        for (const ModeTimingRecord &record : options.exact ? display.extra : std::vector<ModeTimingRecord>()) {
            extra.push_back(overrideJson(record));
            text += display.name + ": extra " + describe(record) + "\n";
        }
        const bool matches = missing.empty() && extra.empty();
        if (matches)
            text += display.name + ": holds what the file lists\n";
        // The text is built either way but printed only without JSON, so that the JSON output
        // stays a single document.
        if (!options.json)
            out << text;
        compliant = compliant && matches;
        // A display that matches is listed too, with empty arrays, so a reader of the JSON sees
        // which displays were compared.
        displays.push_back(
            {{JsonMember::kName, display.name}, {JsonMember::kMissing, missing}, {JsonMember::kExtra, extra}});
    }
    std::vector<std::string> absentNames;
    for (const AbsentDisplay &absent : plan.absent) {
        absentNames.push_back(absent.name);
        if (!options.json)
            out << absent.name << ": in the file, but " << absent.why << "\n";
    }
    if (options.json)
        out << nlohmann::ordered_json{{JsonMember::kFormat, kCheckFormat},
                                      {JsonMember::kVersion, kCheckVersion},
                                      {JsonMember::kCompliant, compliant},
                                      {JsonMember::kDisplays, displays},
                                      {JsonMember::kAbsent, absentNames}}
                   .dump(2)
            << "\n";
    return compliant ? ExitSuccess : ExitNotCompliant;
}
