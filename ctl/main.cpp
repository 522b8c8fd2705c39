/* SPDX-License-Identifier: MIT */
/*
 * drellikctl: the driver's mode timing overrides from the command line, on
 * the same manager, start-up checks and command rules as the dialog, for
 * operators who deploy the same modes to many workstations by script.
 */
#include "CheckedOutput.h"
#include "ConsolePlatform.h"
#include "CtlCommands.h"
#include "DisplayLock.h"
#include "ExitCodes.h"
#include "InputRanges.h"
#include "InputText.h"
#include "ModeText.h"
#include "OverrideCommands.h"
#include "OverrideTiming.h"
#include "StartupChecks.h"
#include "TarnixDisplayModeManager.h"
#include "TimingCommands.h"
#include "timing/TimingStandard.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

namespace {

/* A CLI11 check for WxH@R that says what is wrong with the text. */
struct ModeValidator : CLI::Validator {
    ModeValidator() : CLI::Validator("WxH@R")
    {
        func_ = [](std::string &text) {
            ModeText mode;
            std::string error;
            return parseModeText(text, mode, error) ? std::string() : error;
        };
    }
};

ModeText modeOf(const std::string &text)
{
    ModeText mode;
    std::string ignored;
    parseModeText(text, mode, ignored);
    return mode;
}

void addTimingOption(CLI::App &command, const char *name, int16_t &value, const char *what)
{
    command.add_option(name, value, what)
        ->required()
        ->check(CLI::Range(int(kTimingValueRange.minimum), int(kTimingValueRange.maximum)));
}

void addWaitOption(CLI::App &command, int &seconds)
{
    command.add_option("--wait", seconds, "Seconds to wait while another drellikctl or Drellik changes the displays")
        ->check(CLI::Range(0, 86400))
        ->capture_default_str();
}

void addDisplayOption(CLI::App &command, std::string &name)
{
    command.add_option("--display", name, "Act on this display only, named exactly as listed (DISPLAY1)");
}

/* Who holds the lock, for whoever finds it taken. */
std::string commandLine(int argc, char **argv)
{
    std::string line = "drellikctl";
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    return line;
}

/* The standards a mode can be timed by, by the timing library's names; the
 * driver computes cvt, gtf and dmt itself, the reduced-blanking ones are
 * written as detailed timings. */
std::vector<std::string> standardNames()
{
    using DisplayTiming::Standard;
    std::vector<std::string> names;
    for (Standard standard :
         {Standard::Cvt, Standard::CvtReducedBlanking, Standard::CvtReducedBlanking2, Standard::Gtf, Standard::Dmt})
        names.push_back(DisplayTiming::standardName(standard));
    return names;
}

void addStandardOptions(CLI::App &command, TimingRequest &request)
{
    command.add_option("--standard", request.standard, "Timing standard")
        ->transform(CLI::IsMember(standardNames(), CLI::ignore_case))
        ->capture_default_str();
    command.add_flag("--video-optimized", request.videoOptimized,
                     "cvt-rb2 only: the clock for the rate x 1000/1001 (59.94 Hz for 60)");
}

/* The words after add-modeline as one line, or standard input for "-";
 * false with the message when standard input gives no text. */
bool modelineText(const std::vector<std::string> &words, std::string &text, std::string &message)
{
    if (words.size() == 1 && words[0] == kStandardStreamName)
        return readInputText(kStandardStreamName, FilePlatform::readStandardInput, text, message);
    text.clear();
    for (const std::string &word : words)
        text += (text.empty() ? "" : " ") + word;
    return true;
}

int refuseLock(const DisplayLock &lock, DisplayLock::Result result)
{
    std::cerr << lockRefusalText(lock, result, "or wait longer with --wait SECONDS") << "\n";
    return ExitBusy;
}

int runCommand(int argc, char **argv)
{
    CLI::App app("Mode timing overrides of workstation displays, from the command line.", "drellikctl");
    app.set_version_flag("--version", std::string("drellikctl ") + DRELLIK_VERSION);
    app.footer(exitCodesHelp());
    app.require_subcommand(0, 1);
    const ModeValidator modeCheck;
    int waitSeconds = kDefaultLockWaitSeconds;

    bool json = false;
    bool modelines = false;
    CLI::App *list = app.add_subcommand("list", "Every display and its overrides with their timings (the default)");
    CLI::Option *listJson = list->add_flag("--json", json, "Print the versioned JSON document instead of text");
    list->add_flag("--modelines", modelines,
                   "Print each detailed override as an X11 modeline (those by standard as comments)")
        ->excludes(listJson);

    std::string mode;
    TimingRequest request;
    request.standard = "gtf";
    CLI::App *timingCommand = app.add_subcommand("timing",
                                                 "Print the timing a standard gives a mode; asks the driver nothing");
    timingCommand->add_option("mode", mode, "The mode, WxH@R")->required()->check(modeCheck);
    addStandardOptions(*timingCommand, request);
    timingCommand->add_flag("--interlaced", request.interlaced,
                            "Refused: only progressive timings are computed (exit code 2)");
    bool timingJson = false;
    bool timingModeline = false;
    CLI::Option *jsonFlag = timingCommand->add_flag("--json", timingJson, "Print the versioned JSON document");
    timingCommand->add_flag("--modeline", timingModeline, "Print an X11 modeline")->excludes(jsonFlag);

    CLI::App *add = app.add_subcommand(
        "add", "Add an override by a timing standard to every display (cvt-rb and cvt-rb2 as detailed timings)");
    add->add_option("mode", mode, "The mode, WxH@R")->required()->check(modeCheck);
    addStandardOptions(*add, request);
    std::string onlyDisplay;
    addDisplayOption(*add, onlyDisplay);
    addWaitOption(*add, waitSeconds);

    VideoTiming timing;
    CLI::App *addDetailed = app.add_subcommand("add-detailed", "Add an override given as a detailed timing");
    addDetailed->add_option("--pixel-clock", timing.pixelClock, "Pixel clock in kHz")
        ->required()
        ->check(CLI::Range(int(kPixelClockKHzRange.minimum), int(kPixelClockKHzRange.maximum)));
    addTimingOption(*addDetailed, "--h-total", timing.hTotal, "Horizontal total, pixels");
    addTimingOption(*addDetailed, "--h-display", timing.hDisplay, "Displayed pixels");
    addTimingOption(*addDetailed, "--h-sync-start", timing.hSyncStart, "Horizontal sync start");
    addTimingOption(*addDetailed, "--h-sync-width", timing.hSyncWidth, "Horizontal sync width");
    addTimingOption(*addDetailed, "--v-total", timing.vTotal, "Vertical total, lines");
    addTimingOption(*addDetailed, "--v-display", timing.vDisplay, "Displayed lines");
    addTimingOption(*addDetailed, "--v-sync-start", timing.vSyncStart, "Vertical sync start");
    addTimingOption(*addDetailed, "--v-sync-width", timing.vSyncWidth, "Vertical sync width");
    addDetailed->add_flag("--interlaced", timing.interlaced, "The timing is interlaced");
    addDisplayOption(*addDetailed, onlyDisplay);
    addWaitOption(*addDetailed, waitSeconds);

    CLI::App *addModeline = app.add_subcommand(
        "add-modeline",
        "Add an X11 modeline as a detailed override: its words as cvt and edid-decode -X print "
        "them (flags such as -HSync too), or - to read it from standard input");
    // The modeline's words as they come, flags such as -HSync included:
    // -h would take -hsync for a call for help.
    addModeline->allow_extras();
    addModeline->set_help_flag("--help", "Print this help message and exit");
    addDisplayOption(*addModeline, onlyDisplay);
    addWaitOption(*addModeline, waitSeconds);

    CLI::App *remove = app.add_subcommand("remove", "Delete the override of a mode on every display that holds it");
    remove->add_option("mode", mode, "The mode, WxH@R")->required()->check(modeCheck);
    addDisplayOption(*remove, onlyDisplay);
    addWaitOption(*remove, waitSeconds);

    std::string display;
    int timeout = kKeepModeTimeoutSeconds;
    bool yes = false;
    CLI::App *apply = app.add_subcommand("apply", "Switch a display to a mode and ask whether to keep it");
    apply->add_option("display", display, "The display, by its exact name (DISPLAY1 or \\\\.\\DISPLAY1)")->required();
    apply->add_option("mode", mode, "The mode, WxH@R")->required()->check(modeCheck);
    apply->add_option("--timeout", timeout, "Seconds to wait for the answer before switching back")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    apply->add_flag("--yes", yes, "Keep the mode without asking (the switch is still verified)");
    addWaitOption(*apply, waitSeconds);

    std::string path;
    CLI::App *exportCommand = app.add_subcommand("export", "Write every display's overrides to a JSON file");
    exportCommand->add_option("file", path, "The file to write, - for standard output")->required();
    BaselineOptions baseline;
    CLI::App *importCommand = app.add_subcommand("import", "Add the overrides of a JSON file that this machine lacks");
    importCommand->add_option("file", path, "The file to read, - for standard input")->required();
    importCommand->add_flag("--dry-run", baseline.dryRun, "Only print what would be added and removed");
    importCommand->add_flag("--exact", baseline.exact, "Also remove the overrides the file does not list");
    importCommand->add_flag("--match-names", baseline.matchNames,
                            "Each display of the file onto the display of the same name here");
    addDisplayOption(*importCommand, onlyDisplay);
    addWaitOption(*importCommand, waitSeconds);

    CLI::App *check = app.add_subcommand("check", "Whether the displays hold the overrides of a JSON file (exit 0)");
    check->add_option("file", path, "The file to read, - for standard input")->required();
    check->add_flag("--exact", baseline.exact, "Also fail on overrides the file does not list");
    check->add_flag("--match-names", baseline.matchNames,
                    "Each display of the file against the display of the same name here");
    check->add_flag("--json", baseline.json, "Print the versioned JSON document instead of text");
    addDisplayOption(*check, onlyDisplay);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int code = app.exit(error);
        return code == 0 ? ExitSuccess : ExitUsage;
    }
    const std::vector<std::string> modelineWords = addModeline->remaining();
    if (*addModeline && modelineWords.empty()) {
        std::cerr << "add-modeline: the modeline is missing (its words, or - for standard input)\n";
        return ExitUsage;
    }
    // Read before the lock is taken: an operator typing the line holds
    // up nobody.
    std::string modeline;
    std::string inputMessage;
    if (*addModeline && !modelineText(modelineWords, modeline, inputMessage)) {
        std::cerr << inputMessage << "\n";
        return ExitBadFile;
    }

    // A calculator: neither the lock nor the driver is needed.
    if (*timingCommand) {
        TimingCommands timingCommands(std::cout, std::cerr);
        request.mode = modeOf(mode);
        return timingCommands.timing(request,
                                     timingJson           ? TimingOutput::Json
                                         : timingModeline ? TimingOutput::Modeline
                                                          : TimingOutput::Text);
    }

    // A writer holds the lock from before it reads the driver's lists
    // until it is done, so that what it decides on is still true when it
    // writes; apply holds it until its question is answered.
    const bool writes = *add || *addDetailed || *addModeline || *remove || *apply
        || (*importCommand && !baseline.dryRun);
    DisplayLock lock;
    if (writes) {
        const DisplayLock::Result taken = lock.take(commandLine(argc, argv), waitSeconds);
        if (taken != DisplayLock::Result::Taken)
            return refuseLock(lock, taken);
    }

    TarnixDisplayModeManager manager;
    const StartupRefusal refusal = runStartupChecks(manager);
    if (refusal != StartupRefusal::None) {
        std::cerr << startupRefusalText(refusal) << "\n";
        return exitCodeOf(refusal);
    }

    CtlCommands commands(manager, std::cout, std::cerr);
    if (!onlyDisplay.empty() && !commands.selectDisplay(onlyDisplay))
        return ExitDisplayNotFound;
    TimingCommands timingCommands(std::cout, std::cerr);
    if (*add) {
        request.mode = modeOf(mode);
        return timingCommands.add(commands, request);
    }
    if (*addDetailed)
        return commands.addDetailed(timingOf(timing));
    if (*addModeline)
        return timingCommands.addModeline(commands, modeline);
    if (*remove)
        return commands.remove(modeOf(mode));
    if (*apply) {
        // From here an interrupt no longer ends the process: the display
        // goes back to its mode first, then the process ends with 128 + n.
        ConsolePlatform::holdInterrupts();
        commands.setInterruptStatus(ConsolePlatform::interruptExitStatus);
        AnswerReader reader;
        if (!yes)
            reader = [timeout](std::string &line) { return ConsolePlatform::readLine(timeout, line); };
        const int status = commands.apply(display, modeOf(mode), reader, timeout);
        ConsolePlatform::interruptHandled();
        return status;
    }
    if (*exportCommand)
        return commands.exportTo(path);
    if (*importCommand)
        return commands.importFrom(path, baseline);
    if (*check)
        return commands.check(path, baseline);
    if (modelines)
        return timingCommands.listModelines(manager);
    return commands.list(json);
}

} // namespace

int main(int argc, char **argv)
{
    // Every command's output, the early ones' (timing, --help) too, is
    // checked once it is flushed.
    CheckedOutput output(stdout);
    std::streambuf *const standard = std::cout.rdbuf(&output);
    const int status = runCommand(argc, argv);
    std::cout.rdbuf(standard);
    return exitStatusWithOutput(output, status, std::cerr);
}
