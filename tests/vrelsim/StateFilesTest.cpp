/* SPDX-License-Identifier: MIT */
/*
 * The state file as the driver's processes share it: what its reader
 * refuses, and where; and that a session which keeps the state it last
 * read still sees every change another writer makes to the file.
 */
#include "SimSession.h"
#include "SimState.h"
#include "TempStateDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

struct StateError {
    const char *name;
    const char *text;
    const char *message;
};

void PrintTo(const StateError &row, std::ostream *out)
{
    *out << row.name;
}

class StateErrors : public testing::TestWithParam<StateError> {};

TEST_P(StateErrors, AreRefusedWithTheirPlace)
{
    SimState state;
    std::string error;
    EXPECT_FALSE(stateFromText(GetParam().text, state, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

#define VRELSIM_TEST_STATE(displays) "{\"format\": \"tarnix-vrelsim state 1\", \"displays\": [" displays "]}"
#define VRELSIM_TEST_MODE R"("mode": {"width": 1920, "height": 1200, "refreshRate": 60, "bitsPerPixel": 32})"

INSTANTIATE_TEST_SUITE_P(
    State, StateErrors,
    testing::Values(
        StateError{"NotJson", "{ \"format\": ", "not valid JSON"},
        StateError{"Foreign", R"({"format": "something else", "displays": []})", "not a tarnix-vrelsim state file"},
        StateError{"NoDisplays", R"({"format": "tarnix-vrelsim state 1"})", "state.displays: is missing"},
        StateError{"DisplayNotObject", VRELSIM_TEST_STATE("7"), "state.displays[0]: must be an object"},
        StateError{"WidthNotInteger", VRELSIM_TEST_STATE(R"({"adapter": 0, "display": 0, "overrides": [],
                       "mode": {"width": "wide", "height": 1200, "refreshRate": 60, "bitsPerPixel": 32}})"),
                   "state.displays[0].mode.width: must be an integer"},
        StateError{"RateZero", VRELSIM_TEST_STATE(R"({"adapter": 0, "display": 0, "overrides": [],
                       "mode": {"width": 1920, "height": 1200, "refreshRate": 0, "bitsPerPixel": 32}})"),
                   "state.displays[0].mode.refreshRate: must be above 0"},
        StateError{"TimingUnknownMember", VRELSIM_TEST_STATE(R"({"adapter": 0, "display": 0, )" VRELSIM_TEST_MODE R"(,
                       "overrides": [{"standard": 8, "possibleStandards": 0, "refreshRate": 60, "width": 800,
                       "height": 600, "timing": {"flags": 16, "hTotal": 1056, "hDisplay": 800, "hSyncStart": 840,
                       "hSyncWidth": 128, "vTotal": 628, "vDisplay": 600, "vSyncStart": 601, "vSyncWidth": 4,
                       "pixelClock": 4000, "colour": 1}}]})"),
                   "state.displays[0].overrides[0].timing.colour: is not a known member"},
        StateError{"TooManyOverrides", VRELSIM_TEST_STATE(R"({"adapter": 0, "display": 0, )" VRELSIM_TEST_MODE R"(,
                       "overrides": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]})"),
                   "state.displays[0].overrides: holds more than 10"},
        StateError{"DisplayTwice",
                   VRELSIM_TEST_STATE(R"({"adapter": 0, "display": 0, "overrides": [], )" VRELSIM_TEST_MODE R"(},
                       {"adapter": 0, "display": 0, "overrides": [], )" VRELSIM_TEST_MODE "}"),
                   "state.displays[1]: lists a display a second time"}),
    [](const testing::TestParamInfo<StateError> &info) { return std::string(info.param.name); });

/* Switches display 0 of the built-in card to a mode it supports. */
bool switchMode(SimSession &session, int32_t width, int32_t height)
{
    std::vector<ModeRecord> modes;
    if (session.driver().modes(0, 0, modes) != SimOk)
        return false;
    for (const ModeRecord &mode : modes) {
        if (mode.width == width && mode.height == height && mode.refreshRate == 60.0f)
            return session.driver().setMode(0, 0, mode) == SimOk;
    }
    return false;
}

/* Each mode writes a file of the same size as the one before, and all of
 * it within a moment: neither the size nor the time alone tells them apart. */
TEST(StateFileVersions, AChangeByAnotherWriterIsSeenByTheNextLoad)
{
    TempStateDir directory;
    ASSERT_TRUE(directory.valid());
    std::string error;
    std::unique_ptr<SimSession> reader = SimSession::open("", directory.statePath(), error);
    std::unique_ptr<SimSession> writer = SimSession::open("", directory.statePath(), error);
    ASSERT_TRUE(reader && writer) << error;
    ASSERT_TRUE(writer->reset(error)) << error;
    const auto firstSize = std::filesystem::file_size(directory.statePath());

    /* Only reads from here on: the reader keeps what it read. */
    const SimSession &view = *reader;
    ASSERT_TRUE(reader->load(CorruptState::Refuse, error)) << error;
    ASSERT_EQ(view.driver().state().find(0, 0)->mode.height, 1200);

    const struct {
        int32_t width;
        int32_t height;
    } steps[] = {{1920, 1080}, {1280, 1024}, {1920, 1200}, {1280, 1024}};
    for (const auto &step : steps) {
        ASSERT_TRUE(writer->load(CorruptState::Refuse, error)) << error;
        ASSERT_TRUE(switchMode(*writer, step.width, step.height));
        ASSERT_TRUE(writer->save(error)) << error;
        ASSERT_EQ(std::filesystem::file_size(directory.statePath()), firstSize);

        ASSERT_TRUE(reader->load(CorruptState::Refuse, error)) << error;
        const SimDisplayState *display = view.driver().state().find(0, 0);
        EXPECT_EQ(display->mode.width, step.width) << "after switching to " << step.width << "x" << step.height;
        EXPECT_EQ(display->mode.height, step.height) << "after switching to " << step.width << "x" << step.height;
    }
}

/* A session's own write is the version it holds; a change it made and
 * did not save is not, and the file's state comes back. */
TEST(StateFileVersions, AnUnsavedChangeGivesWayToTheFile)
{
    TempStateDir directory;
    ASSERT_TRUE(directory.valid());
    std::string error;
    std::unique_ptr<SimSession> session = SimSession::open("", directory.statePath(), error);
    ASSERT_TRUE(session) << error;
    ASSERT_TRUE(switchMode(*session, 1920, 1080));
    ASSERT_TRUE(session->save(error)) << error;
    ASSERT_TRUE(session->load(CorruptState::Refuse, error)) << error;
    EXPECT_TRUE(session->stateFileFound());

    ASSERT_TRUE(switchMode(*session, 1280, 1024));
    ASSERT_TRUE(session->load(CorruptState::Refuse, error)) << error;
    const SimSession &view = *session;
    EXPECT_EQ(view.driver().state().find(0, 0)->mode.height, 1080);
}

std::set<std::string> namesBeside(const std::string &path)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        names.insert(entry.path().filename().string());
    return names;
}

/* A session on the built-in topology whose state file is not written yet. */
class StateFileWrites : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.valid());
        session = SimSession::open("", directory.statePath(), error);
        ASSERT_TRUE(session) << error;
    }

    TempStateDir directory;
    std::string error;
    std::unique_ptr<SimSession> session;
};

/* A write that cannot take the file's place says which file, and leaves
 * nothing of its own beside it. */
TEST_F(StateFileWrites, AFailedWriteSaysWhichFileAndLeavesNothingBeside)
{
    // A folder by the file's name, which no file can replace.
    ASSERT_TRUE(std::filesystem::create_directory(directory.statePath()));

    EXPECT_FALSE(session->save(error));
    EXPECT_EQ(error.rfind("cannot write " + directory.statePath() + ": ", 0), 0u) << error;
    EXPECT_EQ(namesBeside(directory.statePath()), std::set<std::string>{"state.json"});
}

#ifndef _WIN32
/* The state is the user's own, whatever a new file of the user may be. */
TEST_F(StateFileWrites, TheFileIsPrivateToTheUser)
{
    const mode_t mask = ::umask(022);
    const bool saved = session->save(error);
    ::umask(mask);

    ASSERT_TRUE(saved) << error;
    struct stat status {};
    ASSERT_EQ(::stat(directory.statePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode_t(0600));
}
#endif

} // namespace
