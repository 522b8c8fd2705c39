/* SPDX-License-Identifier: MIT */
/*
 * Scenes for the simulated display library: N adapters with one display
 * each, written as its configuration file, with a state file of their own
 * in a fresh temporary directory. The environment variables the library
 * reads are pointed at them; the library takes them up at its next
 * Vrel_Main_Control_Create.
 */
#ifndef DRELLIK_BENCH_SIMSCENE_H
#define DRELLIK_BENCH_SIMSCENE_H

#include <string>

/* The configuration document: adapters named as workstation adapters,
 * devices \\.\DISPLAY1 on, each display running 1920x1080@60 with
 * overridesPerDisplay GTF overrides. */
std::string simSceneJson(int displays, int overridesPerDisplay);

class SimScene {
public:
    SimScene(int displays, int overridesPerDisplay);
    ~SimScene();
    SimScene(const SimScene &) = delete;
    SimScene &operator=(const SimScene &) = delete;

    std::string statePath() const { return directory + "/state.json"; }
    /* The state file's size in bytes, 0 before the driver wrote it. */
    double stateBytes() const;

private:
    std::string directory;
};

#endif
