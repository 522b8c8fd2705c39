#include "SimSession.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <utility>

namespace {
constexpr const char *kConfigVariable = "TARNIX_VREL_SIM_CONFIG";
}

std::string configPathFromEnvironment()
{
    const char *path = std::getenv(kConfigVariable);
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

bool SimSession::load(CorruptState policy, std::string &error)
{
    found = false;
    std::string text;
    std::string reason;
    switch (readStateFile(path, text, reason)) {
    case StateFileStatus::Missing: return simDriver.resetState(error);
    case StateFileStatus::Unreadable:
        if (policy == CorruptState::Refuse) {
            error = "cannot read the state file " + path + ": " + reason;
            return false;
        }
        std::fprintf(stderr, "tarnix-vrelsim: cannot read the state file %s (%s); using the defaults\n",
                     path.c_str(), reason.c_str());
        return simDriver.resetState(error);
    case StateFileStatus::Read: break;
    }

    SimState state;
    const bool valid = stateFromText(text, state, reason) && simDriver.adoptState(state, reason);
    if (valid) {
        found = true;
        return true;
    }
    if (policy == CorruptState::Refuse) {
        error = "the state file " + path + " is corrupt: " + reason;
        return false;
    }
    std::string aside;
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
    return writeStateFileAtomically(path, stateToText(simDriver.state()), error);
}

bool SimSession::reset(std::string &error)
{
    return simDriver.resetState(error) && save(error);
}

int32_t SimSession::injectedFailure(const std::string &entryPoint)
{
    const int64_t call = ++calls[entryPoint];
    for (const SimFailure &failure : simDriver.topology().failures) {
        if (failure.entryPoint == entryPoint && call >= failure.fromCall)
            return failure.code;
    }
    return 0;
}

/* The Windows build locks with LockFileEx, in SimStateFilesWindows.cpp. */
#ifndef _WIN32
SimStateLock::SimStateLock(const std::string &statePath)
{
    const std::string lockPath = statePath + ".lock";
    if (!ensureStateDirectory(statePath))
        return;
    descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(descriptor);
            descriptor = -1;
            return;
        }
    }
}

SimStateLock::~SimStateLock()
{
    if (descriptor >= 0)
        close(descriptor);
}
#endif
