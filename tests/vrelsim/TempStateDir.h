/*
 * A private directory for one test's state file, with the simulator's
 * environment pointed at it, removed again afterwards. Also built for
 * Windows, where the drellikctl tests run under Wine.
 */
#ifndef VRELSIM_TEMPSTATEDIR_H
#define VRELSIM_TEMPSTATEDIR_H

#include <cstdlib>
#include <filesystem>
#ifdef _WIN32
#include <direct.h>
#include <io.h>
#endif
#include <fstream>
#include <string>

class TempStateDir {
public:
    TempStateDir()
    {
        directory = makeDirectory();
        setVariable("TARNIX_VREL_SIM_STATE", statePath());
        setVariable("TARNIX_VREL_SIM_CONFIG", "");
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
        setVariable("TARNIX_VREL_SIM_CONFIG", write("config.json", text));
    }

private:
    static std::string makeDirectory()
    {
#ifdef _WIN32
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "vrelsim-test-XXXXXX").string();
        if (_mktemp_s(&pattern[0], pattern.size() + 1) == 0 && _mkdir(pattern.c_str()) == 0)
            return pattern;
#else
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/vrelsim-test-XXXXXX";
        if (mkdtemp(&pattern[0]))
            return pattern;
#endif
        return std::string();
    }

    /* An empty value removes the variable: the simulator treats both alike. */
    static void setVariable(const char *name, const std::string &value)
    {
#ifdef _WIN32
        _putenv_s(name, value.c_str());
#else
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
#endif
    }

    std::string directory;
};

#endif
