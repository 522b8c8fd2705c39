/*
 * A private directory for one test's state file, with the simulator's
 * environment pointed at it, removed again afterwards.
 */
#ifndef VRELSIM_TEMPSTATEDIR_H
#define VRELSIM_TEMPSTATEDIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempStateDir {
public:
    TempStateDir()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/vrelsim-test-XXXXXX";
        if (mkdtemp(&pattern[0]))
            directory = pattern;
        setenv("TARNIX_VREL_SIM_STATE", statePath().c_str(), 1);
        unsetenv("TARNIX_VREL_SIM_CONFIG");
    }
    ~TempStateDir()
    {
        std::error_code ignored;
        if (!directory.empty())
            std::filesystem::remove_all(directory, ignored);
    }
    TempStateDir(const TempStateDir &) = delete;
    TempStateDir &operator=(const TempStateDir &) = delete;

    bool valid() const { return !directory.empty(); }
    std::string path(const std::string &name) const { return directory + "/" + name; }
    std::string statePath() const { return path("state.json"); }

    /* Writes a file here and returns its path. */
    std::string write(const std::string &name, const std::string &text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    /* Points the simulator at a configuration written here. */
    void useConfig(const std::string &text) const
    {
        setenv("TARNIX_VREL_SIM_CONFIG", write("config.json", text).c_str(), 1);
    }

private:
    std::string directory;
};

#endif
