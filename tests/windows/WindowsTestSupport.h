/* SPDX-License-Identifier: MIT */
/* Helpers of the Windows tests: where things are in the Wine prefix, and
 * a scene of display library files in the system directory that is put
 * back when the test ends. */
#ifndef DRELLIK_WINDOWSTESTSUPPORT_H
#define DRELLIK_WINDOWSTESTSUPPORT_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

/* The file version of the display library the fixture installs. */
uint64_t installedDriverVersion();

/* C:\windows\system32, without a trailing backslash. */
std::string systemDirectory();

/* Where the fixture leaves the originals and the variants of the files
 * tests install in the system directory. */
std::string stockDirectory();

/* The directory of the running test program. */
std::string executableDirectory();

/* The full path a loaded module was loaded from. */
std::string moduleFileName(HMODULE module);

/* Windows paths compare without regard to case. */
bool samePath(const std::string &a, const std::string &b);

bool copyFile(const std::string &from, const std::string &to);

/* Whether the tests run under Wine rather than on Windows: for what Wine
 * does not do. */
bool runsUnderWine();

/* The display library files of the system directory, rearranged by a test
 * and restored from the fixture's originals when the scene ends. */
class System32Scene {
public:
    System32Scene() = default;
    ~System32Scene();
    System32Scene(const System32Scene &) = delete;
    System32Scene &operator=(const System32Scene &) = delete;

    /* Installs a file of the stock directory under the given name. */
    bool install(const std::string &stockName, const std::string &asName);
    bool remove(const std::string &name);
    bool writeText(const std::string &name, const std::string &text);

private:
    void touched(const std::string &name);
    std::vector<std::string> names;
};

#endif
