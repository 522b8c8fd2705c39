/*
 * One user of the simulated driver: the library inside a process, or the
 * tarnix-vrelsim command. It ties the driver to its configuration and to
 * the state file, which every call reads again so that all processes see
 * one driver, and it keeps the call counts that failure injection uses.
 */
#ifndef VRELSIM_SIMSESSION_H
#define VRELSIM_SIMSESSION_H

#include "SimDriver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

/* TARNIX_VREL_SIM_CONFIG, or empty for the built-in topology. */
std::string configPathFromEnvironment();

enum class CorruptState {
    /* Move the bad file aside, say so on stderr, start from defaults. */
    SetAside,
    /* Leave the file alone and report it as an error. */
    Refuse,
};

class SimSession {
public:
    SimSession(SimTopology topology, std::string statePath);

    /* Reads the configuration; false with a message for a bad one. */
    static std::unique_ptr<SimSession> open(const std::string &configPath, const std::string &statePath,
                                            std::string &error);

    SimDriver &driver() { return simDriver; }
    const std::string &statePath() const { return path; }

    /* Whether the last load found a state file (else defaults apply). */
    bool stateFileFound() const { return found; }

    /* Brings the driver to the state in the file, or to its defaults when
     * there is none. */
    bool load(CorruptState policy, std::string &error);
    bool save(std::string &error);
    /* Replaces the state file with the defaults of the configuration. */
    bool reset(std::string &error);

    /* Counts one call of an entry point and returns the code configured
     * for it from this call on, or 0 for none. */
    int32_t injectedFailure(const std::string &entryPoint);

private:
    SimDriver simDriver;
    std::string path;
    bool found = false;
    std::map<std::string, int64_t> calls;
};

/* An exclusive lock on the state, beside the state file, held while one
 * process reads, changes and writes it. Best effort: without a lock file
 * the call goes on unlocked. */
class SimStateLock {
public:
    explicit SimStateLock(const std::string &statePath);
    ~SimStateLock();
    SimStateLock(const SimStateLock &) = delete;
    SimStateLock &operator=(const SimStateLock &) = delete;

private:
    int descriptor = -1;
};

#endif
