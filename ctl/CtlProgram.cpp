/* SPDX-License-Identifier: MIT */
#include "CtlProgram.h"

#include "ExitCodes.h"
#include "StartupChecks.h"

#include <ostream>
#include <utility>

namespace {

/* Who holds the lock, for whoever finds it taken. */
std::string commandLine(int argc, const char *const *argv)
{
    std::string line = "drellikctl";
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    return line;
}

} // namespace

// Builds one CLI subcommand per row of the verb table, parses, then runs the first subcommand the
// operator named, or the default verb. Every verb's options are bound to the same VerbArguments,
// so one verb's fields must keep their defaults when another is chosen.
int CtlProgram::run(int argc, const char *const *argv)
{
    CLI::App app("Mode timing overrides of workstation displays, from the command line.", "drellikctl");
    app.set_version_flag("--version", versionText);
    app.footer(exitCodesHelp());
    app.require_subcommand(0, 1);
    VerbArguments arguments;
    std::vector<std::pair<const CtlVerb *, CLI::App *>> commands;
    for (const CtlVerb &verb : ctlVerbs()) {
        CLI::App *command = app.add_subcommand(verb.name, verb.description);
        verb.addOptions(*command, arguments);
        commands.emplace_back(&verb, command);
    }
    try {
        // CLI11 reports --help and --version by throwing too. Its exit prints the text and gives 0
        // for those; every other code is folded into ExitUsage.
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int code = app.exit(error, out, err);
        return code == 0 ? ExitSuccess : ExitUsage;
    }
    for (const auto &[verb, command] : commands) {
        if (*command)
            return runVerb(*verb, *command, arguments, commandLine(argc, argv));
    }
    // With no verb named, the top-level app stands in for the subcommand and the arguments still
    // hold their defaults.
    return runVerb(defaultVerb(), app, arguments, commandLine(argc, argv));
}

int CtlProgram::runVerb(const CtlVerb &verb, const CLI::App &command, VerbArguments &arguments,
                        const std::string &holder)
{
    // Input is read before the lock is asked for, so a slow or bad standard input keeps no other
    // writer waiting.
    if (verb.readInput) {
        if (const int status = verb.readInput(command, arguments, err))
            return status;
    }
    // A writer holds the lock from before it reads the driver's lists
    // until it is done, so that what it decides on is still true when it
    // writes.
    DisplayLock lock;
    if (verbWrites(verb, arguments)) {
        const DisplayLock::Result taken = lock.take(holder, arguments.waitSeconds);
        if (taken != DisplayLock::Result::Taken) {
            err << lockRefusalText(lock, taken, "or wait longer with --wait SECONDS") << "\n";
            return ExitBusy;
        }
    }
    // Such a verb gets a context without manager or commands and must not use either.
    if (verb.driver == Driver::NotNeeded)
        return verb.run(VerbContext{arguments, out, err, console});
    return runOnDriver(verb, arguments);
}

int CtlProgram::runOnDriver(const CtlVerb &verb, const VerbArguments &arguments)
{
    TarnixDisplayModeManager manager;
    const StartupRefusal refusal = runStartupChecks(manager);
    if (refusal != StartupRefusal::None) {
        err << startupRefusalText(refusal) << "\n";
        return exitCodeOf(refusal);
    }
    CtlCommands commands(manager, out, err);
    commands.setForce(arguments.force);
    // An empty name leaves the commands acting on every display. selectDisplay has already printed
    // the names when it fails.
    if (!arguments.onlyDisplay.empty() && !commands.selectDisplay(arguments.onlyDisplay))
        return ExitDisplayNotFound;
    return verb.run(VerbContext{arguments, out, err, console, &manager, &commands});
}
