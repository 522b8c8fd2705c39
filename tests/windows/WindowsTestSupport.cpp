/* SPDX-License-Identifier: MIT */
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#ifndef DRELLIK_TEST_DRIVER_VERSION_PARTS
#error "DRELLIK_TEST_DRIVER_VERSION_PARTS must give the installed display library's file version"
#endif

uint64_t installedDriverVersion()
{
    // The parts are 64 bits wide so that the shifts by 48 and 32 are valid. Parts 1, 2, 3, 4 give
    // 0x0001000200030004; each must stay below 65536 or it would run into its neighbour.
    const uint64_t parts[4] = {DRELLIK_TEST_DRIVER_VERSION_PARTS};
    return parts[0] << 48 | parts[1] << 32 | parts[2] << 16 | parts[3];
}

std::string systemDirectory()
{
    char directory[MAX_PATH];
    const UINT length = GetSystemDirectoryA(directory, sizeof directory);
    // GetSystemDirectoryA returns 0 on failure and the needed size when the buffer is too small.
    // Both become an empty string.
    return length > 0 && length < sizeof directory ? std::string(directory, length) : std::string();
}

std::string stockDirectory()
{
    return systemDirectory() + "\\drellik-test";
}

std::string moduleFileName(HMODULE module)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A path cut short is reported as the full buffer size, so only a smaller length is a complete
    // path.
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

std::string executableDirectory()
{
    // A null module stands for the running program itself.
    const std::string program = moduleFileName(nullptr);
    const std::size_t slash = program.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

bool samePath(const std::string &a, const std::string &b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // Only case is evened out: a short name or a forward slash still makes two paths differ.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    // Wine's ntdll exports this function and Windows's own does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool copyFile(const std::string &from, const std::string &to)
{
    // FALSE lets the copy replace a file that is already there.
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

System32Scene::~System32Scene()
{
    /* The fixture keeps an original of every file it installed; names it
     * did not install are simply removed. */
    for (const std::string &name : names) {
        const std::string installed = systemDirectory() + "\\" + name;
        // The test's file goes first, so a name without an original ends up absent.
        DeleteFileA(installed.c_str());
        const std::string original = stockDirectory() + "\\" + name;
        if (GetFileAttributesA(original.c_str()) != INVALID_FILE_ATTRIBUTES)
            copyFile(original, installed);
    }
}

void System32Scene::touched(const std::string &name)
{
    // Each name is kept once, however often a test changes it. Callers record it before touching
    // the file, so even a change that fails halfway is undone.
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

bool System32Scene::install(const std::string &stockName, const std::string &asName)
{
    touched(asName);
    return copyFile(stockDirectory() + "\\" + stockName, systemDirectory() + "\\" + asName);
}

bool System32Scene::remove(const std::string &name)
{
    touched(name);
    const std::string path = systemDirectory() + "\\" + name;
    // A file that was already absent counts as removed.
    return DeleteFileA(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool System32Scene::writeText(const std::string &name, const std::string &text)
{
    touched(name);
    const std::string path = systemDirectory() + "\\" + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    // A partial write counts as a failure too.
    return ok && written == text.size();
}

namespace {

/* The simulated driver keeps its state in a file; every test process
 * starts from the driver's defaults in a file of its own, so a run never
 * sees what an earlier one left. */
class FreshDriverState : public ::testing::Environment {
public:
    void SetUp() override
    {
        char temp[MAX_PATH];
        const DWORD length = GetTempPathA(sizeof temp, temp);
        directory = std::string(temp, length) + "drellik-vrelsim-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(directory.c_str(), nullptr);
        state = directory + "\\state.json";
        // A process id can come round again, so a state file left under the same name is cleared.
        DeleteFileA(state.c_str());
        _putenv_s("TARNIX_VREL_SIM_STATE", state.c_str());
    }

    void TearDown() override
    {
        DeleteFileA(state.c_str());
        DeleteFileA((state + ".lock").c_str());
        // RemoveDirectoryA only removes an empty directory, so both files are deleted before it.
        RemoveDirectoryA(directory.c_str());
    }

private:
    std::string directory;
    std::string state;
};

// The initializer registers the environment before main runs. GoogleTest then owns the object and
// deletes it.
const ::testing::Environment *const freshDriverState = ::testing::AddGlobalTestEnvironment(new FreshDriverState);

} // namespace
