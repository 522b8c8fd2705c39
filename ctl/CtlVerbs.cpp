/* SPDX-License-Identifier: MIT */
#include "CtlVerbs.h"

#include "EdidCommand.h"
#include "EdidSource.h"
#include "ExitCodes.h"
#include "InputText.h"
#include "VerbOptions.h"

#include <optional>
#include <ostream>

namespace {

// Holds the command line as a table: each row joins a verb's name and help to a function that adds
// its options, sometimes one that reads its input, and one that runs it. The option functions bind
// flags to fields of a shared VerbArguments; once parsed, the run functions read them through a
// VerbContext, hand the work to CtlCommands, TimingCommands or EdidCommand and return the exit
// code. Some fields serve several verbs, so a change to one has to be checked against each verb
// that binds it. The row also decides whether the lock is taken and the driver started before the
// run function is called.
void addListOptions(CLI::App &command, VerbArguments &arguments)
{
    CLI::Option *json = command.add_flag("--json", arguments.json, "Print the versioned JSON document instead of text");
    // Excluding --json turns the pair into a parse error, so runList never has to choose between
    // two formats.
    command
        .add_flag("--modelines", arguments.modelines,
                  "Print each detailed override as an X11 modeline (those by standard as comments)")
        ->excludes(json);
}

int runList(const VerbContext &context)
{
    // Modelines are printed from the manager directly; the text and JSON forms go through the
    // commands object.
    if (context.arguments.modelines)
        return TimingCommands(context.out, context.err).listModelines(*context.manager);
    return context.commands->list(context.arguments.json);
}

void addTimingOptions(CLI::App &command, VerbArguments &arguments)
{
    CLI::Option *mode = addModeArgument(command, arguments.request.mode);
    addFormatCodeOptions(command, arguments.request, mode, addStandardOptions(command, arguments.request));
    command.add_flag("--interlaced", arguments.request.interlaced,
                     "Refused: only progressive timings are computed (exit code 2)");
    CLI::Option *json = command.add_flag("--json", arguments.json, "Print the versioned JSON document");
    // Shares its field with list's --modelines; only one verb runs per process, so the two cannot
    // meet.
    command.add_flag("--modeline", arguments.modelines, "Print an X11 modeline")->excludes(json);
    command.add_option("--monitor", arguments.monitor,
                       "Also say whether a monitor takes the timing, by the EDID of a display, a file or - "
                       "(exit code 18 where it does not)");
}

// The monitor is settled before the timing is computed: an EDID that cannot be read or decoded
// ends the verb with its own exit code and no timing is printed.
int runTiming(const VerbContext &context)
{
    const VerbArguments &arguments = context.arguments;
    std::optional<DisplayMonitor> monitor;
    if (!arguments.monitor.empty()) {
        std::vector<uint8_t> bytes;
        // A nonzero status is returned as it stands.
        if (const int status = readEdidBytes(arguments.monitor, edidOfNamedDisplay, FilePlatform::readStandardInput,
                                             bytes, context.err))
            return status;
        monitor = displayMonitorOf(true, bytes, std::string());
        if (monitor->state != DisplayMonitor::State::Known) {
            context.err << inputName(arguments.monitor) << ": " << monitor->why << "\n";
            return ExitBadEdid;
        }
    }
    // Option parsing keeps --json and --modeline apart, so the order of these tests decides
    // nothing; with neither, the output is text. The null pointer means that no monitor was asked
    // about, and the optional outlives the call that is given its address.
    return TimingCommands(context.out, context.err)
        .timing(arguments.request,
                arguments.json            ? TimingOutput::Json
                    : arguments.modelines ? TimingOutput::Modeline
                                          : TimingOutput::Text,
                monitor ? &*monitor : nullptr);
}

void addAddOptions(CLI::App &command, VerbArguments &arguments)
{
    CLI::Option *mode = addModeArgument(command, arguments.request.mode);
    CLI::Option *fromEdid = command.add_option(
        "--from-edid", arguments.fromEdid,
        "Add the detailed timings of a monitor's EDID (a display's, a file's, or - for standard input), its "
        "native timing first, to each display that lacks them; in place of a mode");
    // Both the mode argument and --from-edid are handed on here, because a format's code is
    // another way of saying what to add.
    addFormatCodeOptions(command, arguments.request, mode, addStandardOptions(command, arguments.request), fromEdid);
    // Without --from-edid the flag is a parse error. It sets the same baseline.dryRun that import
    // uses and verbWrites reads, so a dry run of add takes no lock.
    command.add_flag("--dry-run", arguments.baseline.dryRun, "With --from-edid: only print what would be written")
        ->needs(fromEdid);
    addDisplayOption(command, arguments.onlyDisplay);
    addForceOption(command, arguments.force);
    addWaitOption(command, arguments.waitSeconds);
}

void addStandardsOptions(CLI::App &command, VerbArguments &arguments)
{
    command.add_flag("--vics", arguments.vics, "List the VICs and HDMI VICs: size, rates, clock, whether the record "
                                               "holds each");
}

int runStandards(const VerbContext &context)
{
    return TimingCommands(context.out, context.err).standards(context.arguments.vics);
}

void addEdidOptions(CLI::App &command, VerbArguments &arguments)
{
    command
        .add_option("source", arguments.edidSource,
                    "A display (DISPLAY1), else a file (binary, or a hex dump as edid-decode and xxd -p print "
                    "it), or - for standard input")
        ->required();
    command.add_flag("--json", arguments.json, "Print the versioned JSON document instead of text");
}

// Its row says the driver is not needed, so the context's manager and commands stay untouched
// here.
int runEdid(const VerbContext &context)
{
    return EdidCommand(context.out, context.err).show(context.arguments.edidSource, context.arguments.json);
}

int runAdd(const VerbContext &context)
{
    // A given --from-edid decides the path: the request is then not looked at. Otherwise the
    // request, by standard or by format code, goes to TimingCommands, which writes through the
    // same commands object.
    if (!context.arguments.fromEdid.empty()) {
        // The monitor source comes from the commands object, so a display's EDID is looked up by
        // the same source that object holds for its limit checks.
        const EdidSource source =
            readEdidSource(context.arguments.fromEdid, context.manager, context.commands->monitors(),
                           FilePlatform::readStandardInput, context.err);
        // source.monitor is used only after a successful read.
        if (source.status != ExitSuccess)
            return source.status;
        return context.commands->addFromEdid(source.monitor, context.arguments.baseline.dryRun);
    }
    return TimingCommands(context.out, context.err).add(*context.commands, context.arguments.request);
}

void addAddDetailedOptions(CLI::App &command, VerbArguments &arguments)
{
    VideoTiming &timing = arguments.timing;
    // In kHz, so 148.5 MHz is given as 148500; with totals of 2200 by 1125 that makes 148500000 /
    // (2200 * 1125) = 60 Hz. The range check runs during the parse, so a value outside it ends as
    // a usage error before the lock or the driver is touched.
    command.add_option("--pixel-clock", timing.pixelClock, "Pixel clock in kHz")
        ->required()
        ->check(inputRangeCheck(kRecordClockKHzRange));
    addTimingValueOption(command, "--h-total", timing.hTotal, "Horizontal total, pixels");
    addTimingValueOption(command, "--h-display", timing.hDisplay, "Displayed pixels");
    addTimingValueOption(command, "--h-sync-start", timing.hSyncStart, "Horizontal sync start");
    addTimingValueOption(command, "--h-sync-width", timing.hSyncWidth, "Horizontal sync width");
    addTimingValueOption(command, "--v-total", timing.vTotal, "Vertical total, lines");
    addTimingValueOption(command, "--v-display", timing.vDisplay, "Displayed lines");
    addTimingValueOption(command, "--v-sync-start", timing.vSyncStart, "Vertical sync start");
    addTimingValueOption(command, "--v-sync-width", timing.vSyncWidth, "Vertical sync width");
    command.add_flag("--interlaced", timing.interlaced, "The timing is interlaced");
    addDisplayOption(command, arguments.onlyDisplay);
    addForceOption(command, arguments.force);
    addWaitOption(command, arguments.waitSeconds);
}

int runAddDetailed(const VerbContext &context)
{
    // No list of write outcomes is passed, so a refusal is not explained any further here.
    return context.commands->addDetailed(timingOf(context.arguments.timing));
}

void addAddModelineOptions(CLI::App &command, VerbArguments &arguments)
{
    // The modeline's words as they come, flags such as -HSync included:
    // -h would take -hsync for a call for help.
    command.allow_extras();
    command.set_help_flag("--help", "Print this help message and exit");
    // Being a declared option, --name and its value are taken out of the words, while undeclared
    // ones such as -HSync are left over for readModeline.
    command.add_option("--name", arguments.modelineName,
                       "Of several modelines (a configuration section, a list), add the one of this name");
    addDisplayOption(command, arguments.onlyDisplay);
    addForceOption(command, arguments.force);
    addWaitOption(command, arguments.waitSeconds);
}

/* The words after add-modeline as one line, or standard input for "-". */
int readModeline(const CLI::App &command, VerbArguments &arguments, std::ostream &err)
{
    // CLI11 keeps the words that matched no option here, in the order they were typed, which the
    // modeline depends on.
    const std::vector<std::string> words = command.remaining();
    // Extras are not checked by the parser, so a missing modeline has to be caught here.
    if (words.empty()) {
        err << "add-modeline: the modeline is missing (its words, or - for standard input)\n";
        return ExitUsage;
    }
    // Only a lone "-" means standard input; among other words it is joined in as part of the
    // modeline. An unreadable input is ExitBadFile, not a usage error.
    if (words.size() == 1 && words[0] == kStandardStreamName) {
        std::string message;
        if (!readInputText(kStandardStreamName, FilePlatform::readStandardInput, arguments.modeline, message)) {
            err << message << "\n";
            return ExitBadFile;
        }
        return ExitSuccess;
    }
    // Starts from empty because the loop uses emptiness to tell whether a space is due: "-HSync"
    // and "+VSync" become "-HSync +VSync", with no space in front.
    arguments.modeline.clear();
    for (const std::string &word : words)
        arguments.modeline += (arguments.modeline.empty() ? "" : " ") + word;
    return ExitSuccess;
}

// The text was filled in by readModeline before the lock was taken; parsing it and picking the one
// called modelineName happen in addModeline.
int runAddModeline(const VerbContext &context)
{
    return TimingCommands(context.out, context.err).addModeline(*context.commands, context.arguments.modeline,
                                                                context.arguments.modelineName);
}

void addRemoveOptions(CLI::App &command, VerbArguments &arguments)
{
    // Bound to arguments.mode, as for apply; add and timing put theirs into arguments.request.mode
    // instead.
    addModeArgument(command, arguments.mode);
    addDisplayOption(command, arguments.onlyDisplay);
    addWaitOption(command, arguments.waitSeconds);
}

int runRemove(const VerbContext &context)
{
    return context.commands->remove(context.arguments.mode);
}

void addApplyOptions(CLI::App &command, VerbArguments &arguments)
{
    // Kept apart from the --display option of other verbs: this name goes to apply itself, and
    // onlyDisplay stays empty, so no display is selected beforehand.
    command.add_option("display", arguments.display, "The display, by its exact name (DISPLAY1 or \\\\.\\DISPLAY1)")
        ->required();
    addModeArgument(command, arguments.mode);
    // The range is enforced at parse time, so runApply passes on a wait between 1 and 3600
    // seconds.
    command.add_option("--timeout", arguments.timeout, "Seconds to wait for the answer before switching back")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    command.add_flag("--yes", arguments.yes, "Keep the mode without asking (the switch is still verified)");
    addApplyForceOption(command, arguments.force);
    addWaitOption(command, arguments.waitSeconds);
}

int runApply(const VerbContext &context)
{
    const VerbArguments &arguments = context.arguments;
    const VerbConsole &console = context.console;
    // From here an interrupt no longer ends the process: the display goes
    // back to its mode first, then the process ends with 128 + n.
    console.holdInterrupts();
    // Must be set before apply runs: without it the commands object takes every moment as
    // uninterrupted, while the console is already holding interrupts back.
    context.commands->setInterruptStatus(console.interruptStatus);
    AnswerReader reader;
    // With --yes the reader stays empty, which apply takes as leave to keep the mode without
    // asking.
    if (!arguments.yes) {
        // The console is captured by reference, which is sound because the reader is used during
        // the apply call below and the context outlives it.
        reader = [&console, timeout = arguments.timeout](std::string &line) { return console.readLine(timeout, line); };
    }
    const int status = context.commands->apply(arguments.display, arguments.mode, reader, arguments.timeout);
    // Comes after apply has returned, when the display has been dealt with; the status is saved
    // first so that it can still be returned afterwards.
    console.interruptHandled();
    return status;
}

void addExportOptions(CLI::App &command, VerbArguments &arguments)
{
    command.add_option("file", arguments.path, "The file to write, - for standard output")->required();
}

int runExport(const VerbContext &context)
{
    // This writes a file but no override, so its row says Writes::No and the displays' lock is not
    // taken.
    return context.commands->exportTo(context.arguments.path);
}

// Shared by import and check. It takes the --match-names option so that the two ways of pairing
// displays exclude each other: a display of the file is matched by name or by monitor.
void addMatchMonitorsOption(CLI::App &command, BaselineOptions &baseline, CLI::Option *names)
{
    command
        .add_flag("--match-monitors", baseline.matchMonitors,
                  "Each display of the file onto the display here with the same monitor model (maker and "
                  "product code, then its serial or the display's name)")
        ->excludes(names);
}

// The flags land in arguments.baseline, which importFrom receives whole, while --display, --force
// and --wait act earlier, when the lock is taken and the commands object is set up.
void addImportOptions(CLI::App &command, VerbArguments &arguments)
{
    BaselineOptions &baseline = arguments.baseline;
    command.add_option("file", arguments.path, "The file to read, - for standard input")->required();
    command.add_flag("--dry-run", baseline.dryRun, "Only print what would be added and removed");
    // The same field means removal here and only a failed comparison in check, so the flag is
    // harmless there but deletes overrides here.
    command.add_flag("--exact", baseline.exact, "Also remove the overrides the file does not list");
    CLI::Option *names = command.add_flag("--match-names", baseline.matchNames,
                                          "Each display of the file onto the display of the same name here");
    addMatchMonitorsOption(command, baseline, names);
    addDisplayOption(command, arguments.onlyDisplay);
    addForceOption(command, arguments.force);
    addWaitOption(command, arguments.waitSeconds);
}

int runImport(const VerbContext &context)
{
    return context.commands->importFrom(context.arguments.path, context.arguments.baseline);
}

// Offers no --dry-run, --force or --wait: check writes nothing to the displays and its row takes
// no lock, so they would have no effect.
void addCheckOptions(CLI::App &command, VerbArguments &arguments)
{
    BaselineOptions &baseline = arguments.baseline;
    command.add_option("file", arguments.path, "The file to read, - for standard input")->required();
    command.add_flag("--exact", baseline.exact, "Also fail on overrides the file does not list");
    CLI::Option *names = command.add_flag("--match-names", baseline.matchNames,
                                          "Each display of the file against the display of the same name here");
    addMatchMonitorsOption(command, baseline, names);
    command.add_flag("--json", baseline.json, "Print the versioned JSON document instead of text");
    addDisplayOption(command, arguments.onlyDisplay);
}

int runCheck(const VerbContext &context)
{
    // Uses the same BaselineOptions as import, so a file can be checked with the matching it was
    // imported with; dryRun stays false here.
    return context.commands->check(context.arguments.path, context.arguments.baseline);
}

} // namespace

const std::vector<CtlVerb> &ctlVerbs()
{
    // Built once and never changed, so CtlProgram::run may keep pointers to the rows while it
    // parses.
    static const std::vector<CtlVerb> verbs{
        // First: the verb run when none is named.
        {"list", "Every display and its overrides with their timings (the default)", Writes::No, Driver::Needed,
         addListOptions, nullptr, runList},
        // A calculator: neither the lock nor the driver is needed.
        {"timing", "Print the timing a standard gives a mode; asks the driver nothing", Writes::No, Driver::NotNeeded,
         addTimingOptions, nullptr, runTiming},
        {"standards", "List the timing standards, or with --vics the CTA-861 video formats; asks the driver nothing",
         Writes::No, Driver::NotNeeded, addStandardsOptions, nullptr, runStandards},
        // Asks the driver only whether its argument names a display, so it
        // reads a file on a machine without one.
        {"edid",
         "Show a monitor's EDID: identity, range limits and the limits modes are held to, timings, CTA formats",
         Writes::No, Driver::NotNeeded, addEdidOptions, nullptr, runEdid},
        {"add",
         "Add an override by a timing standard or a format's code to every display (those computed here as "
         "detailed timings)",
         Writes::UnlessDryRun, Driver::Needed, addAddOptions, nullptr, runAdd},
        {"add-detailed", "Add an override given as a detailed timing", Writes::Yes, Driver::Needed,
         addAddDetailedOptions, nullptr, runAddDetailed},
        {"add-modeline",
         "Add an X11 modeline as a detailed override: its words as cvt and edid-decode -X print "
         "them (flags such as -HSync too), or - to read it from standard input",
         Writes::Yes, Driver::Needed, addAddModelineOptions, readModeline, runAddModeline},
        {"remove", "Delete the override of a mode on every display that holds it", Writes::Yes, Driver::Needed,
         addRemoveOptions, nullptr, runRemove},
        // Holds the lock until its question is answered.
        {"apply", "Switch a display to a mode and ask whether to keep it", Writes::Yes, Driver::Needed, addApplyOptions,
         nullptr, runApply},
        {"export", "Write every display's overrides to a JSON file", Writes::No, Driver::Needed, addExportOptions,
         nullptr, runExport},
        {"import", "Add the overrides of a JSON file that this machine lacks", Writes::UnlessDryRun, Driver::Needed,
         addImportOptions, nullptr, runImport},
        {"check", "Whether the displays hold the overrides of a JSON file (exit 0)", Writes::No, Driver::Needed,
         addCheckOptions, nullptr, runCheck},
    };
    return verbs;
}

const CtlVerb &defaultVerb()
{
    // Relies on the table not being empty and on its first row being a verb that can run with
    // default arguments.
    return ctlVerbs().front();
}

// Decides whether the lock is taken, from the row and the parsed arguments together, so it can be
// asked only after parsing.
bool verbWrites(const CtlVerb &verb, const VerbArguments &arguments)
{
    switch (verb.writes) {
    case Writes::No:
        return false;
    case Writes::Yes:
        return true;
    case Writes::UnlessDryRun:
        // For example, import with --dry-run gives false and runs without the lock; add with a
        // plain mode cannot set the flag and gives true.
        return !arguments.baseline.dryRun;
    }
    // Reached only by a value outside the enumerators above; it then counts as a writer, so the
    // lock is taken rather than skipped.
    return true;
}
