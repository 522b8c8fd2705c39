/* SPDX-License-Identifier: MIT */
/*
 * The Windows platform layer on Wine's real services: where the display
 * library is loaded from, whose version is read, and the current display
 * settings. Decoys are planted in the current directory, on PATH and
 * beside the program, the places a plain LoadLibraryA would search.
 */
#include "DisplayPlatform.h"
#include "VrelInterface.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The decoy is expected beside the test program; plant() copies it under each name a test needs.
const char *const kDecoyFile = "tarnixdecoy.dll";

/* A directory of its own under the temporary directory. */
std::string makeScratchDirectory(const char *name)
{
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    // GetTempPathA ends its answer with a backslash, so the name follows directly. The process id
    // keeps test programs running at the same time apart.
    std::string directory = std::string(temp, length) + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(directory.c_str(), nullptr);
    return directory;
}

// Surrounds each test with decoys: SetUp plants them and redirects the current directory and PATH,
// TearDown undoes both. GoogleTest builds a new fixture object per test, so the list of planted
// files starts empty each time.
class PlantedLibraries : public ::testing::Test {
protected:
    std::string currentDirectory = makeScratchDirectory("drellik-cwd");
    std::string pathDirectory = makeScratchDirectory("drellik-path");
    std::string programDirectory = executableDirectory();
    std::vector<std::string> planted;
    std::string savedCurrentDirectory;
    std::string savedPath;

    void plant(const std::string &directory, const std::string &name)
    {
        const std::string path = directory + "\\" + name;
        ASSERT_TRUE(copyFile(programDirectory + "\\" + kDecoyFile, path)) << path;
        // Recorded only after the copy succeeded, so TearDown expects to delete only files that
        // were really made.
        planted.push_back(path);
    }

    void SetUp() override
    {
        // The real library's name is planted in all three places, so whichever of them a careless
        // search tried first would give a decoy.
        for (const std::string &directory : {currentDirectory, pathDirectory, programDirectory})
            plant(directory, kDisplayLibraryName);
        plant(currentDirectory, "tarnixplanted.dll");
        plant(pathDirectory, "tarnixonpath.dll");
        // The control test has names of its own, so the modules it loads are never the ones the
        // other tests ask for.
        plant(currentDirectory, "tarnixcontrolcwd.dll");
        plant(pathDirectory, "tarnixcontrolpath.dll");

        char directory[MAX_PATH];
        // Both settings are saved before they are changed, because TearDown puts back exactly
        // these strings.
        savedCurrentDirectory.assign(directory, GetCurrentDirectoryA(sizeof directory, directory));
        ASSERT_TRUE(SetCurrentDirectoryA(currentDirectory.c_str()));
        // Windows limits an environment variable to 32767 characters, so with the terminator any
        // PATH fits.
        std::vector<char> path(32768);
        savedPath.assign(path.data(), GetEnvironmentVariableA("PATH", path.data(), DWORD(path.size())));
        // The planted directory goes in front, so it is searched before the rest of PATH, which
        // stays usable.
        ASSERT_TRUE(SetEnvironmentVariableA("PATH", (pathDirectory + ";" + savedPath).c_str()));
    }

    void TearDown() override
    {
        // The process must leave the scratch directory first, since Windows doesn't remove a
        // directory that is some process's current one.
        SetCurrentDirectoryA(savedCurrentDirectory.c_str());
        SetEnvironmentVariableA("PATH", savedPath.c_str());
        /* A planted file still loaded cannot be deleted; the control test
         * frees what it loads. */
        for (const std::string &path : planted)
            EXPECT_TRUE(DeleteFileA(path.c_str())) << path;
        RemoveDirectoryA(currentDirectory.c_str());
        RemoveDirectoryA(pathDirectory.c_str());
    }
};

bool isDecoy(HMODULE module)
{
    // The export identifies the decoy whatever file name it was copied to.
    return GetProcAddress(module, "Decoy_Marker") != nullptr;
}

} // namespace

/* Without this, the other tests would prove nothing: the planted files
 * are where a plain search finds them. */
TEST_F(PlantedLibraries, PlainLoadFindsPlantedFiles)
{
    for (const char *name : {"tarnixcontrolcwd.dll", "tarnixcontrolpath.dll"}) {
        HMODULE module = LoadLibraryA(name);
        ASSERT_NE(module, nullptr) << name;
        EXPECT_TRUE(isDecoy(module)) << name;
        FreeLibrary(module);
    }
}

TEST_F(PlantedLibraries, LibraryOutsideSystemDirectoryIsNeverLoaded)
{
    // One name is in the current directory and the other on PATH. Neither is in system32, so a
    // null result shows that neither place was searched.
    for (const char *name : {"tarnixplanted.dll", "tarnixonpath.dll"})
        EXPECT_EQ(DisplayPlatform::loadLibrary(name), nullptr) << name;
}

TEST_F(PlantedLibraries, InstalledLibraryWinsOverPlantedOnes)
{
    DisplayPlatform::LibraryHandle library = DisplayPlatform::loadLibrary(kDisplayLibraryName);
    ASSERT_NE(library, nullptr);
    HMODULE module = static_cast<HMODULE>(library);
    EXPECT_TRUE(samePath(moduleFileName(module), systemDirectory() + "\\" + kDisplayLibraryName))
        << moduleFileName(module);
    // The path check above shows where the module came from; these two show that its contents are
    // not the decoy's either.
    EXPECT_FALSE(isDecoy(module));
    EXPECT_EQ(DisplayPlatform::findEntryPoint(library, "Decoy_Marker"), nullptr);

// Expanded once for each name in VREL_ENTRY_POINTS, with #name turning it into the string to look
// up. The second check is needed because two null pointers would also compare equal.
#define DRELLIK_EXPECT_ENTRY_POINT(name)                                                                               \
    EXPECT_EQ(DisplayPlatform::findEntryPoint(library, #name),                                                         \
              reinterpret_cast<void *>(GetProcAddress(module, #name)));                                                \
    EXPECT_NE(DisplayPlatform::findEntryPoint(library, #name), nullptr) << #name;
    VREL_ENTRY_POINTS(DRELLIK_EXPECT_ENTRY_POINT)
#undef DRELLIK_EXPECT_ENTRY_POINT
}

TEST_F(PlantedLibraries, VersionIsReadFromTheInstalledFile)
{
    /* The decoys carry version 9.9.9.9; a bare file name would find the
     * one in the current directory first. */
    const DisplayPlatform::FileVersion installed = DisplayPlatform::readFileVersion(kDisplayLibraryName);
    EXPECT_TRUE(installed.present);
    EXPECT_EQ(installed.version, installedDriverVersion());

    // This file does exist in the current directory, so a reader that tried the bare name would
    // report it as present.
    const DisplayPlatform::FileVersion planted = DisplayPlatform::readFileVersion("tarnixplanted.dll");
    EXPECT_FALSE(planted.present);
    EXPECT_EQ(planted.version, 0u);
}

TEST(WindowsPlatform, MissingNamesGiveNothing)
{
    EXPECT_EQ(DisplayPlatform::loadLibrary(nullptr), nullptr);
    EXPECT_EQ(DisplayPlatform::loadLibrary("tarnixnosuchlibrary.dll"), nullptr);
    EXPECT_EQ(DisplayPlatform::findEntryPoint(nullptr, "Vrel_Main_Control_Create"), nullptr);
    EXPECT_FALSE(DisplayPlatform::readFileVersion(nullptr).present);
    EXPECT_FALSE(DisplayPlatform::readFileVersion("tarnixnosuchlibrary.dll").present);

    // With a valid handle, the null results below can only come from the name, not from the handle
    // as above.
    DisplayPlatform::LibraryHandle library = DisplayPlatform::loadLibrary(kDisplayLibraryName);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(DisplayPlatform::findEntryPoint(library, "Vrel_No_Such_Entry_Point"), nullptr);
    EXPECT_EQ(DisplayPlatform::findEntryPoint(library, nullptr), nullptr);
}

/* Wine's null display driver has one display at 1024 x 768, 60 Hz. */
TEST(WindowsDisplaySettings, CurrentModeOfAnExistingDevice)
{
    DisplayPlatform::DisplaySettings settings;
    ASSERT_TRUE(DisplayPlatform::currentSettings("\\\\.\\DISPLAY1", settings));
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(settings.height, 768);
    EXPECT_EQ(settings.refreshRate, 60);
    EXPECT_EQ(settings.bitsPerPixel, 32);
}

TEST(WindowsDisplaySettings, UnknownDeviceFailsWithAllZero)
{
    // The cast gives the null entry the same type as the strings; a bare nullptr would keep the
    // list's type from being deduced.
    for (const char *device :
         {"\\\\.\\DISPLAY9", "\\\\.\\DISPLAY10", "\\\\.\\NOSUCHDEVICE", static_cast<const char *>(nullptr)}) {
        DisplayPlatform::DisplaySettings settings;
        // Starting from 77 shows that the failed call itself writes the zeros, rather than leaving
        // the fields as they were.
        settings.width = settings.height = settings.bitsPerPixel = settings.refreshRate = 77;
        EXPECT_FALSE(DisplayPlatform::currentSettings(device, settings)) << (device ? device : "(null)");
        EXPECT_EQ(settings.width, 0);
        EXPECT_EQ(settings.height, 0);
        EXPECT_EQ(settings.bitsPerPixel, 0);
        EXPECT_EQ(settings.refreshRate, 0);
    }
}
