/* SPDX-License-Identifier: MIT */
#include "SimSession.h"

#include "SimState.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// Keeps one simulated driver in step with a state file that other processes may change. open
// builds the session from a topology and tries its defaults once; after that load brings the
// file's state into the driver and save writes the driver's state out. The version field links the
// two: while it matches the file, load skips the work, and forgetting it forces the next load to
// read again. Any path that lets the driver and the file drift apart therefore has to forget the
// version.
constexpr const char *kConfigVariable = "TARNIX_VREL_SIM_CONFIG";
}

std::string configPathFromEnvironment()
{
    const char *path = std::getenv(kConfigVariable);
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    return path ? path : "";
}

SimSession::SimSession(SimTopology topology, std::string statePath)
    : simDriver(std::move(topology)), path(std::move(statePath))
{
}

std::unique_ptr<SimSession> SimSession::open(const std::string &configPath, const std::string &statePath,
                                             std::string &error)
{
    SimTopology topology;
    if (!loadTopology(configPath, topology, error))
        return nullptr;
    if (statePath.empty()) {
        error = "no place for the state file: set TARNIX_VREL_SIM_STATE, XDG_STATE_HOME or HOME";
        return nullptr;
    }
    auto session = std::make_unique<SimSession>(std::move(topology), statePath);
    /* A configured override that the driver's own rules refuse is a
     * configuration error, found here rather than at the first call. */
    if (!session->simDriver.resetState(error)) {
        error = (configPath.empty() ? std::string("built-in topology") : configPath) + ": " + error;
        return nullptr;
    }
    return session;
}

SimDriver &SimSession::driver()
{
    // Forgotten when the reference is handed out, as the change itself cannot be seen. A reference
    // kept across a later load does not forget again, so ask for a new one for each change.
    version.forget();
    return simDriver;
}

bool SimSession::load(CorruptState policy, std::string &error)
{
    std::string text;
    std::string reason;
    const StateFileStatus status = readStateFile(path, version, text, reason);
    if (status == StateFileStatus::Unchanged)
        return true;
    const bool loaded = adoptFile(status, text, reason, policy, error);
    // Without this the next load could find the file unchanged and report success for a state that
    // was never adopted.
    if (!loaded)
        version.forget();
    return loaded;
}

bool SimSession::adoptFile(StateFileStatus status, const std::string &text, std::string reason, CorruptState policy,
                           std::string &error)
{
    // Stays false on every path that ends in defaults or an error; only adopted contents set it
    // again.
    found = false;
    switch (status) {
    case StateFileStatus::Unchanged:
        return true;
    case StateFileStatus::Missing:
        return simDriver.resetState(error);
    case StateFileStatus::Unreadable:
        if (policy == CorruptState::Refuse) {
            error = "cannot read the state file " + path + ": " + reason;
            return false;
        }
        std::fprintf(stderr, "tarnix-vrelsim: cannot read the state file %s (%s); using the defaults\n", path.c_str(),
                     reason.c_str());
        return simDriver.resetState(error);
    case StateFileStatus::Read:
        break;
    }

    SimState state;
    // The driver is asked only once the text has parsed, and reason comes from whichever step
    // refused.
    const bool valid = stateFromText(text, state, reason) && simDriver.adoptState(state, reason);
    if (valid) {
        found = true;
        return true;
    }
    /* The driver no longer holds what the file says; every later call
     * must look at the file again, as it did before there was a version. */
    version.forget();
    if (policy == CorruptState::Refuse) {
        error = "the state file " + path + " is corrupt: " + reason;
        return false;
    }
    std::string aside;
    // Failing to move the file does not stop the session; only the message differs, and the
    // defaults apply either way.
    if (setStateFileAside(path, aside)) {
        std::fprintf(stderr, "tarnix-vrelsim: the state file %s is corrupt (%s); set aside as %s, using the defaults\n",
                     path.c_str(), reason.c_str(), aside.c_str());
    } else {
        std::fprintf(stderr, "tarnix-vrelsim: the state file %s is corrupt (%s); using the defaults\n", path.c_str(),
                     reason.c_str());
    }
    return simDriver.resetState(error);
}

bool SimSession::save(std::string &error)
{
    if (!writeStateFileAtomically(path, stateToText(simDriver.state()), version, error))
        return false;
    found = true;
    return true;
}

bool SimSession::reset(std::string &error)
{
    // Forgotten first, so that if the save fails the next load goes back to the file instead of
    // keeping the unsaved defaults.
    version.forget();
    return simDriver.resetState(error) && save(error);
}

int32_t SimSession::injectedFailure(const std::string &entryPoint)
{
    // A new entry point starts at 0, so its first call counts as 1. With fromCall 3, calls 1 and 2
    // pass and the third and all later ones get the code.
    const int64_t call = ++calls[entryPoint];
    for (const SimFailure &failure : simDriver.topology().failures) {
        if (failure.entryPoint == entryPoint && call >= failure.fromCall)
            return failure.code;
    }
    return 0;
}
