/* SPDX-License-Identifier: MIT */
#include "SimScene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

// Builds a scene as JSON text, writes it into a fresh temporary directory and points two
// environment variables at paths inside it. The variables belong to the whole process, so they
// name the scene constructed last. The destructor deletes the directory with whatever was written
// there.
std::string simSceneJson(int displays, int overridesPerDisplay)
{
    std::string text = "{\"adapters\": [";
    for (int i = 0; i < displays; ++i) {
        text += i ? ",\n" : "\n";
        // Escaped twice, for C++ and for JSON: with i = 0 the parsed name is \\.\DISPLAY1.
        text += "{\"name\": \"Tarnix Quen Workstation Adapter\", \"deviceName\": \"\\\\\\\\.\\\\DISPLAY"
            + std::to_string(i + 1)
            + "\", \"displays\": [{\"monitorName\": \"Arvel Panel 24\","
              " \"currentMode\": {\"width\": 1920, \"height\": 1080, \"refreshRate\": 60},"
              " \"supportedModes\": [{\"width\": 1920, \"height\": 1080, \"refreshRate\": 60},"
              " {\"width\": 1280, \"height\": 1024, \"refreshRate\": 60}],"
              " \"overrides\": [";
        for (int j = 0; j < overridesPerDisplay; ++j) {
            text += j ? ", " : "";
            // Size and rate step with j, so no two overrides of a display coincide: j = 2 gives
            // 1152x832 at 62.
            text += "{\"standard\": \"gtf\", \"width\": " + std::to_string(1024 + 64 * j) + ", \"height\": "
                + std::to_string(768 + 32 * j) + ", \"refreshRate\": " + std::to_string(60 + j) + "}";
        }
        text += "]}]}";
    }
    return text + "\n]}\n";
}

SimScene::SimScene(int displays, int overridesPerDisplay)
{
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/drellik-bench-sim-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    directory = pattern;
    const std::string config = directory + "/scene.json";
    // The temporary stream closes with this statement, so the text is flushed before the variables
    // are set.
    std::ofstream(config) << simSceneJson(displays, overridesPerDisplay);
    setenv("TARNIX_VREL_SIM_CONFIG", config.c_str(), 1);
    setenv("TARNIX_VREL_SIM_STATE", statePath().c_str(), 1);
}

SimScene::~SimScene()
{
    // With an error code, remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(directory, error);
    if (error)
        std::fprintf(stderr, "could not remove %s: %s\n", directory.c_str(), error.message().c_str());
}

double SimScene::stateBytes() const
{
    struct stat status {};
    return stat(statePath().c_str(), &status) == 0 ? double(status.st_size) : 0.0;
}
