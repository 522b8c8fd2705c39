/* SPDX-License-Identifier: MIT */
/*
 * One user of the simulated driver: the library inside a process, or the
 * tarnix-vrelsim command. It ties the driver to its configuration and to
 * the state file, which every call checks again so that all processes see
 * one driver, and it keeps the call counts that failure injection uses.
 */
#ifndef VRELSIM_SIMSESSION_H
#define VRELSIM_SIMSESSION_H

#include "SimDriver.h"
#include "SimStateFiles.h"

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

    const SimDriver &driver() const { return simDriver; }
    /* For a change: the next load then reads the file again, unless the
     * change is saved. */
    SimDriver &driver();
    const std::string &statePath() const { return path; }

    /* Whether the last load found a state file (else defaults apply). */
    bool stateFileFound() const { return found; }

    /* Brings the driver to the state in the file, or to its defaults when
     * there is none. The file is read only when it is not the version the
     * driver already holds: the one this session last read or wrote. */
    bool load(CorruptState policy, std::string &error);
    bool save(std::string &error);
    /* Replaces the state file with the defaults of the configuration. */
    bool reset(std::string &error);

    /* Counts one call of an entry point and returns the code configured
     * for it from this call on, or 0 for none. */
    int32_t injectedFailure(const std::string &entryPoint);

private:
    bool adoptFile(StateFileStatus status, const std::string &text, std::string reason, CorruptState policy,
                   std::string &error);

    SimDriver simDriver;
    std::string path;
    bool found = false;
    StateFileVersion version;
    std::map<std::string, int64_t> calls;
};

#endif
