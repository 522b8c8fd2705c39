/* SPDX-License-Identifier: MIT */
/*
 * drellikctl: the driver's mode timing overrides from the command line, on
 * the same manager, start-up checks and command rules as the dialog, for
 * operators who deploy the same modes to many workstations by script.
 */
#include "ConsolePlatform.h"
#include "CtlCommands.h"
#include "ExitCodes.h"
#include "ModeText.h"
#include "OverrideTiming.h"
#include "StartupChecks.h"
#include "TarnixDisplayModeManager.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

namespace {

const char kExitCodes[] = R"(Exit codes:
  0   done
  1   the driver took the command on no display, or the switch failed
  2   bad command line
  3   apply: no display of that name
  4   apply: the mode was not kept and the display was switched back
  5   import: the file was refused, nothing written; export: file not written
  10  the display library cannot be opened (no file version)
  11  the installed driver is too old
  12  the display library could not be set up
  13  no active displays
  14  no workstation adapter)";

/* A CLI11 check for WxH@R. */
struct ModeValidator : CLI::Validator {
    ModeValidator() : CLI::Validator("WxH@R")
    {
        func_ = [](const std::string &text) {
            ModeText mode;
            return parseModeText(text, mode)
                ? std::string()
                : "not a mode WxH@R within " + modeText(kMaxResolution, kMaxResolution, kMaxRefreshRate);
        };
    }
};

ModeText modeOf(const std::string &text)
{
    ModeText mode;
    parseModeText(text, mode);
    return mode;
}

void addTimingOption(CLI::App &command, const char *name, int16_t &value, const char *what)
{
    command.add_option(name, value, what)->required()->check(CLI::Range(0, int(kMaxTimingValue)));
}

} // namespace

int main(int argc, char **argv)
{
    CLI::App app("Mode timing overrides of workstation displays, from the command line.", "drellikctl");
    app.set_version_flag("--version", std::string("drellikctl ") + DRELLIK_VERSION);
    app.footer(kExitCodes);
    app.require_subcommand(0, 1);
    const ModeValidator modeCheck;

    bool json = false;
    CLI::App *list = app.add_subcommand("list", "Every display and its overrides with their timings (the default)");
    list->add_flag("--json", json, "Print the versioned JSON document instead of text");

    std::string mode;
    std::string standardKey = "gtf";
    CLI::App *add = app.add_subcommand("add", "Add an override computed by a timing standard to every display");
    add->add_option("mode", mode, "The mode, WxH@R")->required()->check(modeCheck);
    add->add_option("--standard", standardKey, "Timing standard")
        ->check(CLI::IsMember({"cvt", "gtf", "dmt"}))
        ->capture_default_str();

    VideoTiming timing;
    CLI::App *addDetailed = app.add_subcommand("add-detailed", "Add an override given as a detailed timing");
    addDetailed->add_option("--pixel-clock", timing.pixelClock, "Pixel clock in kHz")
        ->required()
        ->check(CLI::Range(0, int(kMaxPixelClockKHz)));
    addTimingOption(*addDetailed, "--h-total", timing.hTotal, "Horizontal total, pixels");
    addTimingOption(*addDetailed, "--h-display", timing.hDisplay, "Displayed pixels");
    addTimingOption(*addDetailed, "--h-sync-start", timing.hSyncStart, "Horizontal sync start");
    addTimingOption(*addDetailed, "--h-sync-width", timing.hSyncWidth, "Horizontal sync width");
    addTimingOption(*addDetailed, "--v-total", timing.vTotal, "Vertical total, lines");
    addTimingOption(*addDetailed, "--v-display", timing.vDisplay, "Displayed lines");
    addTimingOption(*addDetailed, "--v-sync-start", timing.vSyncStart, "Vertical sync start");
    addTimingOption(*addDetailed, "--v-sync-width", timing.vSyncWidth, "Vertical sync width");
    addDetailed->add_flag("--interlaced", timing.interlaced, "The timing is interlaced");

    CLI::App *remove = app.add_subcommand("remove", "Delete the override of a mode on every display");
    remove->add_option("mode", mode, "The mode, WxH@R")->required()->check(modeCheck);

    std::string display;
    int timeout = 15;
    bool yes = false;
    CLI::App *apply = app.add_subcommand("apply", "Switch a display to a mode and ask whether to keep it");
    apply->add_option("display", display, "The display, as listed (DISPLAY1)")->required();
    apply->add_option("mode", mode, "The mode, WxH@R")->required()->check(modeCheck);
    apply->add_option("--timeout", timeout, "Seconds to wait for the answer before switching back")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    apply->add_flag("--yes", yes, "Keep the mode without asking (the switch is still verified)");

    std::string path;
    CLI::App *exportCommand = app.add_subcommand("export", "Write every display's overrides to a JSON file");
    exportCommand->add_option("file", path, "The file to write")->required();
    bool dryRun = false;
    CLI::App *importCommand = app.add_subcommand("import", "Add the overrides of a JSON file that this machine lacks");
    importCommand->add_option("file", path, "The file to read")->required();
    importCommand->add_flag("--dry-run", dryRun, "Only print what would be added");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int code = app.exit(error);
        return code == 0 ? ExitSuccess : ExitUsage;
    }

    TarnixDisplayModeManager manager;
    const StartupRefusal refusal = runStartupChecks(manager);
    if (refusal != StartupRefusal::None) {
        std::cerr << startupRefusalText(refusal) << "\n";
        return exitCodeOf(refusal);
    }

    CtlCommands commands(manager, std::cout, std::cerr);
    if (*add)
        return commands.addStandard(modeOf(mode), timingStandardFromKey(standardKey));
    if (*addDetailed)
        return commands.addDetailed(timing);
    if (*remove)
        return commands.remove(modeOf(mode));
    if (*apply) {
        AnswerReader reader;
        if (!yes)
            reader = [timeout](std::string &line) { return ConsolePlatform::readLine(timeout, line); };
        return commands.apply(display, modeOf(mode), reader);
    }
    if (*exportCommand)
        return commands.exportTo(path);
    if (*importCommand)
        return commands.importFrom(path, dryRun);
    return commands.list(json);
}
