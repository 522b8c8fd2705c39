/* SPDX-License-Identifier: MIT */
/*
 * Where the POSIX platform finds the display library: the library
 * directory fixed at build time first, then the executable's directory,
 * and nowhere else, even when the current directory and LD_LIBRARY_PATH
 * both offer a library of that name (CTest runs these cases from such a
 * directory, with LD_LIBRARY_PATH pointing at it).
 *
 * A library, once loaded, stays loaded for the process, so every load
 * happens in a child process of its own.
 */
#include "DisplayPlatform.h"
#include "MonitorEdidReasons.h"
#include "TarnixDisplayModeManager.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kNoLibrary = 0;
constexpr int kFromLibraryDirectory = 1;
constexpr int kFromExecutableDirectory = 2;
constexpr int kPlanted = 3;

constexpr const char *kPrimary = "tarnixvrelxx.dll";
constexpr const char *kFallback = "tarnixvrelxy.dll";

/* The marker copies the build made, by the place they stand for. */
fs::path stockLibrary(int marker)
{
    const char *names[] = {"", "libdir.so", "bin.so", "planted.so"};
    return fs::path(SEARCH_STOCK_DIR) / names[marker];
}

uint64_t markerVersion(int marker)
{
    return (uint64_t(marker) << 48) | uint64_t(marker);
}

/* The exit code of fn run in a child process; -1 when it did not exit. */
int runInChild(const std::function<int()> &fn)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(fn());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

/* The marker of the library the platform loads for this name, or 0. */
int loadedMarker(const char *windowsFileName)
{
    return runInChild([windowsFileName] {
        DisplayPlatform::LibraryHandle library = DisplayPlatform::loadLibrary(windowsFileName);
        if (!library)
            return kNoLibrary;
        auto marker = reinterpret_cast<int (*)()>(DisplayPlatform::findEntryPoint(library, "drellik_test_marker"));
        return marker ? marker() : 100;
    });
}

struct Placement {
    int marker;
    const char *directory; /* SEARCH_LIBRARY_DIR or SEARCH_EXECUTABLE_DIR */
    const char *fileName;
};

class PlatformSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        /* Without the planted copies in reach, "never used" would prove nothing. */
        ASSERT_EQ(fs::current_path(), fs::path(SEARCH_PLANTED_DIR));
        ASSERT_TRUE(fs::exists("libtarnixvrelxx.so"));
        const char *searchPath = std::getenv("LD_LIBRARY_PATH");
        ASSERT_NE(searchPath, nullptr);
        ASSERT_EQ(std::string(searchPath), SEARCH_PLANTED_DIR);
        clearPlaces();
    }

    void TearDown() override { clearPlaces(); }

    static void clearPlaces()
    {
        for (const char *directory : {SEARCH_LIBRARY_DIR, SEARCH_EXECUTABLE_DIR}) {
            fs::create_directories(directory);
            for (const char *name : {"libtarnixvrelxx.so", "libtarnixvrelxy.so"})
                fs::remove_all(fs::path(directory) / name);
        }
    }

    static void place(const std::vector<Placement> &placements)
    {
        for (const Placement &p : placements)
            fs::copy_file(stockLibrary(p.marker), fs::path(p.directory) / p.fileName,
                          fs::copy_options::overwrite_existing);
    }
};

/* The environment really offers the planted library to a bare-name load. */
TEST_F(PlatformSearchTest, PlantedLibraryIsWithinReachOfABareNameLoad)
{
    EXPECT_EQ(runInChild([] {
                  void *library = dlopen("libtarnixvrelxx.so", RTLD_NOW | RTLD_LOCAL);
                  auto marker = library ? reinterpret_cast<int (*)()>(dlsym(library, "drellik_test_marker")) : nullptr;
                  return marker ? marker() : kNoLibrary;
              }),
              kPlanted);
}

struct SearchCase {
    const char *name;
    std::vector<Placement> placements;
    const char *requested;
    int loaded;
};

class SearchOrderTest : public PlatformSearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchOrderTest, LoadsAndVersionsTheSameFile)
{
    const SearchCase &c = GetParam();
    place(c.placements);

    EXPECT_EQ(loadedMarker(c.requested), c.loaded);
    const DisplayPlatform::FileVersion version = DisplayPlatform::readFileVersion(c.requested);
    EXPECT_EQ(version.present, c.loaded != kNoLibrary);
    EXPECT_EQ(version.version, c.loaded != kNoLibrary ? markerVersion(c.loaded) : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SearchOrderTest,
    ::testing::Values(SearchCase{"LibraryDirectoryWins",
                                 {{kFromLibraryDirectory, SEARCH_LIBRARY_DIR, "libtarnixvrelxx.so"},
                                  {kFromExecutableDirectory, SEARCH_EXECUTABLE_DIR, "libtarnixvrelxx.so"}},
                                 kPrimary,
                                 kFromLibraryDirectory},
                      SearchCase{"ExecutableDirectoryNext",
                                 {{kFromExecutableDirectory, SEARCH_EXECUTABLE_DIR, "libtarnixvrelxx.so"}},
                                 kPrimary,
                                 kFromExecutableDirectory},
                      SearchCase{"FallbackNameInTheLibraryDirectory",
                                 {{kFromLibraryDirectory, SEARCH_LIBRARY_DIR, "libtarnixvrelxy.so"},
                                  {kFromExecutableDirectory, SEARCH_EXECUTABLE_DIR, "libtarnixvrelxy.so"}},
                                 kFallback,
                                 kFromLibraryDirectory},
                      SearchCase{"OtherNameIsNotTaken",
                                 {{kFromLibraryDirectory, SEARCH_LIBRARY_DIR, "libtarnixvrelxy.so"}},
                                 kPrimary,
                                 kNoLibrary},
                      SearchCase{"NeverTheCurrentDirectoryOrSearchPath", {}, kPrimary, kNoLibrary},
                      SearchCase{"NeverTheCurrentDirectoryOrSearchPathForTheFallback", {}, kFallback, kNoLibrary}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

/* A directory of the library's name is no library: the search goes on. */
TEST_F(PlatformSearchTest, DirectoryOfTheLibrarysNameIsPassedOver)
{
    fs::create_directories(fs::path(SEARCH_LIBRARY_DIR) / "libtarnixvrelxx.so");
    place({{kFromExecutableDirectory, SEARCH_EXECUTABLE_DIR, "libtarnixvrelxx.so"}});
    EXPECT_EQ(loadedMarker(kPrimary), kFromExecutableDirectory);
}

/* The settings query goes to the library that was loaded, and fails
 * while none is. */
TEST_F(PlatformSearchTest, SettingsComeFromTheLoadedLibrary)
{
    place({{kFromExecutableDirectory, SEARCH_EXECUTABLE_DIR, "libtarnixvrelxx.so"}});
    EXPECT_EQ(runInChild([] {
                  DisplayPlatform::DisplaySettings settings;
                  if (DisplayPlatform::currentSettings("\\\\.\\DISPLAY1", settings) || settings.width != 0)
                      return 10;
                  if (!DisplayPlatform::loadLibrary(kPrimary))
                      return 11;
                  if (!DisplayPlatform::currentSettings("\\\\.\\DISPLAY1", settings))
                      return 12;
                  return settings.width == 200 && settings.height == 20 && settings.refreshRate == 60 ? 0 : 13;
              }),
              0);
}

/* So is the EDID query; the sizes the library gives are checked. */
TEST_F(PlatformSearchTest, MonitorEdidsComeFromTheLoadedLibrary)
{
    place({{kFromExecutableDirectory, SEARCH_EXECUTABLE_DIR, "libtarnixvrelxx.so"}});
    EXPECT_EQ(runInChild([] {
                  std::vector<uint8_t> edid;
                  std::string why;
                  if (DisplayPlatform::monitorEdid("\\\\.\\DISPLAY1", edid, why)
                      || why != DisplayPlatform::noEdidReason("\\\\.\\DISPLAY1"))
                      return 10;
                  if (!DisplayPlatform::loadLibrary(kPrimary))
                      return 11;
                  if (!DisplayPlatform::monitorEdid("\\\\.\\DISPLAY1", edid, why)
                      || edid != std::vector<uint8_t>(128, uint8_t(kFromExecutableDirectory)))
                      return 12;
                  const struct {
                      const char *device;
                      std::string why;
                  } refused[] = {
                      {"NONE", DisplayPlatform::noEdidReason("NONE")},
                      {"BELOW-NONE", DisplayPlatform::noEdidReason("BELOW-NONE")},
                      {"TOO-LARGE", DisplayPlatform::edidTooLargeReason("TOO-LARGE")},
                      {"\\\\.\\DISPLAY9", "the system cannot give the EDID of \\\\.\\DISPLAY9's monitor (code -14)"},
                      {nullptr, DisplayPlatform::noDeviceNamedReason()},
                  };
                  int code = 20;
                  for (const auto &entry : refused) {
                      edid.assign(3, 1);
                      if (DisplayPlatform::monitorEdid(entry.device, edid, why) || !edid.empty() || why != entry.why)
                          return code;
                      ++code;
                  }
                  return 0;
              }),
              0);
}

/* The manager on the real platform: with only planted copies in reach
 * there is no library and no version. */
TEST_F(PlatformSearchTest, ManagerFindsNoPlantedLibrary)
{
    EXPECT_EQ(queryDriverVersion(), 0u);
    EXPECT_EQ(runInChild([] {
                  TarnixDisplayModeManager manager;
                  return manager.initialize() ? 1 : 0;
              }),
              0);
}

TEST_F(PlatformSearchTest, ManagerOpensTheFallbackFromTheExecutableDirectory)
{
    place({{kFromExecutableDirectory, SEARCH_EXECUTABLE_DIR, "libtarnixvrelxy.so"}});
    EXPECT_EQ(queryDriverVersion(), markerVersion(kFromExecutableDirectory));
    EXPECT_EQ(runInChild([] {
                  TarnixDisplayModeManager manager;
                  return manager.initialize() ? 1 : 0;
              }),
              1);
}

} // namespace
