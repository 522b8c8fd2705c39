/* SPDX-License-Identifier: MIT */
/*
 * tarnix-vrelsim: shows what the simulated display driver holds and puts
 * it back to its defaults. It reads the same configuration and state file
 * as the library, so users and tests see the driver's side on its own.
 */
#include "SimReport.h"
#include "SimSession.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs one command against the simulated driver and turns the outcome into an exit code. The
// arguments settle the two paths and the command, a session is opened from them, and the command
// then works on that session under the state lock. Errors go to stderr and results to stdout, so
// scripts can separate them. A bad command line, a bad configuration and an unusable state file
// each have their own code.
enum ExitCode {
    ExitOk = 0,
    ExitFailure = 1,
    ExitUsage = 2,
    ExitConfig = 3,
    ExitState = 4,
};

const char kUsage[] = "Usage: tarnix-vrelsim [--config FILE] [--state FILE] show|reset\n"
                      "\n"
                      "  show    print the adapters, displays, current modes and overrides\n"
                      "  reset   put the driver back to the configured defaults\n"
                      "\n"
                      "  --config FILE  topology (default: $TARNIX_VREL_SIM_CONFIG, else built in)\n"
                      "  --state FILE   state file (default: $TARNIX_VREL_SIM_STATE, else\n"
                      "                 $XDG_STATE_HOME/tarnix-vrelsim/state.json)\n";

int usageError(const std::string &message)
{
    std::fprintf(stderr, "tarnix-vrelsim: %s\n%s", message.c_str(), kUsage);
    return ExitUsage;
}

// The paths start from the environment's defaults when the object is built, so an option on the
// command line simply overwrites them.
struct Arguments {
    std::string configPath = configPathFromEnvironment();
    std::string statePath = defaultStatePath();
    std::string command;
};

/* Returns -1 when the arguments are good, else the exit code. */
int parseArguments(int argc, char **argv, Arguments &arguments)
{
    // Arguments are judged from left to right and the first decisive one ends the scan: "--help
    // --bogus" prints the help and gives 0, "--bogus --help" gives 2.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return ExitOk;
        }
        if (argument == "--config" || argument == "--state") {
            // The next argument is taken as the file name even if it starts with a dash. An empty
            // name is refused because loadTopology reads an empty path as a request for the
            // built-in topology.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return usageError(argument + " needs a file name");
            (argument == "--config" ? arguments.configPath : arguments.statePath) = argv[++i];
            continue;
        }
        if (!argument.empty() && argument[0] == '-')
            return usageError("unknown option " + argument);
        if (!arguments.command.empty())
            return usageError("one command only");
        arguments.command = argument;
    }
    if (arguments.command.empty())
        return usageError("no command given");
    // main relies on this check: whatever is not "show" there is run as "reset".
    if (arguments.command != "show" && arguments.command != "reset")
        return usageError("unknown command " + arguments.command);
    return -1;
}

int show(SimSession &session)
{
    std::string error;
    // The lock must come before the load and stay held while the driver is described.
    SimStateLock lock(session.statePath());
    // A corrupt state file is refused here, whereas the library's calls load with SetAside.
    if (!session.load(CorruptState::Refuse, error)) {
        std::fprintf(stderr, "tarnix-vrelsim: %s\n", error.c_str());
        return ExitState;
    }
    std::printf("State file: %s%s\n", session.statePath().c_str(),
                session.stateFileFound() ? "" : " (not written yet: the defaults apply)");
    std::fputs(describeDriver(session.driver()).c_str(), stdout);
    // Flushing here lets a write that fails at this point, on a full disk for instance, show up as
    // exit code 1.
    return std::fflush(stdout) == 0 ? ExitOk : ExitFailure;
}

int reset(SimSession &session)
{
    std::string error;
    SimStateLock lock(session.statePath());
    if (!session.reset(error)) {
        std::fprintf(stderr, "tarnix-vrelsim: %s\n", error.c_str());
        return ExitState;
    }
    std::printf("The driver's state is back to its defaults: %s\n", session.statePath().c_str());
    return ExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    Arguments arguments;
    // Help returns 0 and also ends the program; only -1 lets it go on.
    if (const int code = parseArguments(argc, argv, arguments); code >= 0)
        return code;

    std::string error;
    std::unique_ptr<SimSession> session = SimSession::open(arguments.configPath, arguments.statePath, error);
    if (!session) {
        std::fprintf(stderr, "tarnix-vrelsim: %s\n", error.c_str());
        return ExitConfig;
    }
    return arguments.command == "show" ? show(*session) : reset(*session);
}
