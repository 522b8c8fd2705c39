/* SPDX-License-Identifier: MIT */
/*
 * A private directory for one test's state file, with the simulator's
 * environment pointed at it, removed again afterwards.
 */
#ifndef VRELSIM_TEMPSTATEDIR_H
#define VRELSIM_TEMPSTATEDIR_H

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempStateDir {
public:
    TempStateDir()
    {
        directory = makeUniqueDirectory();
        setVariable("TARNIX_VREL_SIM_STATE", statePath());
        clearVariable("TARNIX_VREL_SIM_CONFIG");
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
    void useConfig(const std::string &text) const { setVariable("TARNIX_VREL_SIM_CONFIG", write("config.json", text)); }

private:
#ifdef _WIN32
    /* Windows has no mkdtemp: a name of the process's own, and the next
     * one where an earlier test left its directory behind. */
    static std::string makeUniqueDirectory()
    {
        char temp[MAX_PATH];
        const DWORD length = GetTempPathA(sizeof temp, temp);
        if (length == 0 || length >= sizeof temp)
            return std::string();
        const std::string base = std::string(temp, length) + "vrelsim-test-" + std::to_string(GetCurrentProcessId());
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::string candidate = base + "-" + std::to_string(attempt);
            if (CreateDirectoryA(candidate.c_str(), nullptr))
                return candidate;
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
        return std::string();
    }
    /* An empty value removes the variable. */
    static void setVariable(const char *name, const std::string &value)
    {
        _putenv_s(name, value.c_str());
    }
    static void clearVariable(const char *name)
    {
        _putenv_s(name, "");
    }
#else
    static std::string makeUniqueDirectory()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/vrelsim-test-XXXXXX";
        return mkdtemp(&pattern[0]) ? pattern : std::string();
    }
    static void setVariable(const char *name, const std::string &value)
    {
        setenv(name, value.c_str(), 1);
    }
    static void clearVariable(const char *name)
    {
        unsetenv(name);
    }
#endif

    std::string directory;
};

#endif
