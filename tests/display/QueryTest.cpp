/* SPDX-License-Identifier: MIT */
/* The report's queries over an enumerated list. */
#include "ManagerTestSupport.h"
#include "ReferenceTiming.h"

namespace {

// The fixture's list has entries 0 and 1, so 2 is the first index past the end. The value -1 is
// also what the find methods return for no match, so such a result may be passed on to these
// queries.
const std::vector<int> kAbsentIndexes = {-1, -1000, 2, 3, 1 << 30};

/* Two displays on adapter 4 ("\\.\DISPLAY1"), one on adapter 6. */
class QueryTest : public ManagerTest {
protected:
    void SetUp() override
    {
        // The manager's indexes count displays, not adapters: entries 0 and 1 both belong to
        // adapter 4 and share one device name, so a settings change for that name shows in both.
        FakeAdapter &first = fake.addAdapter(4, "Quen Vistra 8", "\\\\.\\DISPLAY1");
        FakeDisplay &panel = fake.addDisplay(first, 0, "Arvel Panel 24");
        // Filled in before the second addDisplay, so this reference is not used after the
        // adapter's display list has grown. The third override has negative values to show that
        // they pass through unchanged.
        panel.overrides = {fakeOverride(1920, 1080, 60), fakeOverride(1280, 1024, 75), fakeOverride(-1, 480, -60)};
        fake.addDisplay(first, 1, "");
        fake.setCurrentSettings("\\\\.\\DISPLAY1", 1920, 1080, 60, 32);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // list of the wrong length.
        ASSERT_EQ(openAndEnumerate(), 2);
    }
};

// Two conventions meet here. The resolution outputs are overwritten with zeros, while the timing
// output is left as the caller had it, so a caller of getCurrentTiming must initialise its record.
TEST_F(QueryTest, AbsentIndexesGiveEmptyResultsWithoutCalls)
{
    for (int index : kAbsentIndexes) {
        SCOPED_TRACE(index);
        EXPECT_EQ(manager->getAdapterName(index), "");
        EXPECT_EQ(manager->getDeviceName(index), "");
        EXPECT_EQ(manager->getMonitorName(index), "");
        // A nonzero start value shows that the zeros are really written and not left over.
        int32_t width = 77;
        int32_t height = 77;
        manager->getCurrentResolution(index, width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        EXPECT_EQ(manager->getCurrentRefreshRate(index), 0);
        VideoTiming timing;
        // These are the first and the last of the eight values a successful query copies, so a
        // partial copy from either end would be noticed.
        timing.hTotal = 1234;
        timing.vSyncWidth = 4321;
        manager->getCurrentTiming(index, timing);
        EXPECT_EQ(timing.hTotal, 1234);
        EXPECT_EQ(timing.vSyncWidth, 4321);
        EXPECT_EQ(manager->getOverrideText(index, 0), "");
        EXPECT_FALSE(manager->switchDisplayMode(index, 1920, 1080, 60));
    }
    // An empty log means the index is rejected before the library or the device settings are
    // asked.
    EXPECT_TRUE(fake.calls().empty()) << fake.describeLog();
}

TEST_F(QueryTest, MonitorNameComesFromTheLibrary)
{
    EXPECT_EQ(manager->getMonitorName(0), "Arvel Panel 24");
    const std::vector<FakeCall> calls = fake.callsOf("Vrel_Display_DisplayInfo_Get");
    ASSERT_EQ(calls.size(), 1u);
    // List entry 0 has to be translated to adapter 4 before the call. The last argument is the
    // force flag, expected to be 0; the two in between are output pointers and are not compared.
    EXPECT_EQ(calls[0].args[0], 4);
    EXPECT_EQ(calls[0].args[3], 0);
}

TEST_F(QueryTest, EmptyMonitorNameGivesTheDefault)
{
    EXPECT_EQ(manager->getMonitorName(1), "Default PnP Monitor");
}

TEST_F(QueryTest, MissingMonitorRecordGivesTheDefault)
{
    // Changed after the enumeration: the manager still looks for display 0, but the library now
    // reports displays 9 and 1. The query succeeds without a match, which gives the default name.
    fake.model.adapters[0].displays[0].displayIndex = 9;
    EXPECT_EQ(manager->getMonitorName(0), "Default PnP Monitor");
}

TEST_F(QueryTest, LaterMatchingRecordNamesTheMonitor)
{
    /* The walk compares display indexes only, not adapters. */
    FakeDisplay &stray = fake.addDisplay(fake.model.adapters[0], 0, "Stray Panel");
    // Neither a foreign adapter index nor cleared state bits exclude a record. Both records have
    // display index 0 and the later one wins, so the walk must not stop at its first match.
    stray.recordAdapterIndex = 11;
    stray.stateBits = 0;
    EXPECT_EQ(manager->getMonitorName(0), "Stray Panel");
}

TEST_F(QueryTest, FailedDisplayQueryGivesNoNameAndReleasesItsList)
{
    // The model runs first so that a real list is handed out along with the failing code.
    fake.hooks.Vrel_Display_DisplayInfo_Get = [this](int32_t adapterIndex, int32_t *count, DisplayRecord **list,
                                                     int32_t force) {
        fake.model.Vrel_Display_DisplayInfo_Get(adapterIndex, count, list, force);
        return 3;
    };
    // A failed query gives an empty name, whereas a successful one without a usable name gives the
    // default.
    EXPECT_EQ(manager->getMonitorName(0), "");
    EXPECT_EQ(manager->lastResultCode(), 3);
    // One list is left from the enumeration and the other comes from this query. The failure path
    // has to release its own list, and exactly once.
    ASSERT_EQ(fake.allocations().size(), 2u);
    EXPECT_EQ(fake.allocations().back().releases, 1);
}

class MalformedMonitorListTest : public QueryTest, public ::testing::WithParamInterface<DisplayListCase> {};

/* A successful query whose count and list disagree reads no record. */
TEST_P(MalformedMonitorListTest, ReadsNoRecord)
{
    // With -5 and a list, the walk must not run on the negative count; with 2 and no list, it must
    // not touch the null pointer. The code is 0 in both cases, so the default name is expected and
    // not the empty one.
    fake.hooks.Vrel_Display_DisplayInfo_Get = displayInfoCounting(fake, GetParam().count, GetParam().withList);
    EXPECT_EQ(manager->getMonitorName(0), "Default PnP Monitor");
    EXPECT_EQ(manager->lastResultCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, MalformedMonitorListTest,
                         ::testing::Values(DisplayListCase{"NegativeCount", -5, true},
                                           DisplayListCase{"CountWithoutList", 2, false}),
                         [](const ::testing::TestParamInfo<DisplayListCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(QueryTest, ResolutionAndRefreshRateOfTheDevice)
{
    // Set after the enumeration, so a value remembered from that time would still read 1920x1080
    // at 60.
    fake.setCurrentSettings("\\\\.\\DISPLAY1", 2560, 1600, 59);
    int32_t width = 0;
    int32_t height = 0;
    manager->getCurrentResolution(1, width, height);
    EXPECT_EQ(width, 2560);
    EXPECT_EQ(height, 1600);
    EXPECT_EQ(manager->getCurrentRefreshRate(1), 59);
    const std::vector<FakeCall> calls = fake.callsOf("currentSettings");
    // The resolution and the refresh rate each ask for the settings anew; nothing is shared
    // between the two calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "\\\\.\\DISPLAY1");
}

/* A failed settings query reads as a mode of 0 x 0 at 0 Hz. */
TEST_F(QueryTest, FailedSettingsQueryGivesZeros)
{
    fake.failCurrentSettings("\\\\.\\DISPLAY1");
    int32_t width = 77;
    int32_t height = 77;
    manager->getCurrentResolution(0, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(manager->getCurrentRefreshRate(0), 0);
}

TEST_F(QueryTest, CurrentTimingAsksForTheRunningModeAndCopiesEightValues)
{
    // A depth of 24 in place of the fixture's 32 shows that the query's bitsPerPixel follows the
    // running mode and is not a constant.
    fake.setCurrentSettings("\\\\.\\DISPLAY1", 1920, 1080, 60, 24);
    ModeTimingRecord incoming{};
    fake.hooks.Vrel_Display_ModeTimingOverride_Get = [&incoming](int32_t, int32_t, ModeQueryRecord *,
                                                                 ModeTimingRecord *timing) {
        // Taken before the hook writes its answer, so the record can be checked as the manager
        // prepared it.
        incoming = *timing;
        timing->detailedTiming = referenceTimingRecord().detailedTiming;
        // A negative position must arrive with its sign, as a signed 16-bit value.
        timing->detailedTiming.vSyncStart = -4;
        return 0;
    };

    VideoTiming timing;
    // Set to values the manager has no reason to produce; they must survive, because the clock and
    // the interlace flag are not among the values copied.
    timing.pixelClock = 999;
    timing.interlaced = true;
    manager->getCurrentTiming(0, timing);

    const std::vector<FakeCall> calls = fake.callsOf("Vrel_Display_ModeTimingOverride_Get");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], 4);
    EXPECT_EQ(calls[0].args[1], 0);
    // The log keeps the bytes of the query record, which allows the mode to be checked after the
    // call has returned.
    const auto query = recordFromBytes<ModeQueryRecord>(calls[0].bytes);
    EXPECT_EQ(query.height, 1080);
    EXPECT_EQ(query.width, 1920);
    EXPECT_EQ(query.bitsPerPixel, 24);
    EXPECT_EQ(query.refreshRate, 60);

    // The manager must hand over a record that is zero except for the size of its detailed part. A
    // byte comparison also catches a stray value in a field that no expectation names.
    ModeTimingRecord prepared{};
    prepared.detailedTiming.size = 36;
    EXPECT_EQ(bytesOfRecord(incoming), bytesOfRecord(prepared));

    const std::vector<int16_t> got = {timing.hTotal, timing.hDisplay, timing.hSyncStart, timing.hSyncWidth,
                                      timing.vTotal, timing.vDisplay, timing.vSyncStart, timing.vSyncWidth};
    EXPECT_EQ(got, (std::vector<int16_t>{2200, 1920, 2008, 44, 1125, 1080, -4, 5}));
    EXPECT_EQ(timing.pixelClock, 999u);
    EXPECT_TRUE(timing.interlaced);
}

TEST_F(QueryTest, FailedTimingQueryLeavesTheOutputUntouched)
{
    fake.hooks.Vrel_Display_ModeTimingOverride_Get = [](int32_t, int32_t, ModeQueryRecord *, ModeTimingRecord *timing) {
        // The driver may write into its output and still fail. The manager therefore has to check
        // the code before copying, or this 1 would reach the caller.
        timing->detailedTiming.hTotal = 1;
        return 2;
    };
    VideoTiming timing;
    timing.hTotal = 1234;
    timing.vSyncWidth = 4321;
    manager->getCurrentTiming(0, timing);
    EXPECT_EQ(timing.hTotal, 1234);
    EXPECT_EQ(timing.vSyncWidth, 4321);
    EXPECT_EQ(manager->lastResultCode(), 2);
}

struct OverrideTextCase {
    int overrideIndex;
    const char *text;
};

class OverrideTextTest : public QueryTest, public ::testing::WithParamInterface<OverrideTextCase> {};

// The fixture has overrides at positions 0 to 2, so 3 is the first position past the end.
// Positions outside the range give an empty text, and negative values inside it are written with
// their signs, as in "-1x480@-60 Hz".
TEST_P(OverrideTextTest, FormatsTheOverrideAtThatPosition)
{
    EXPECT_EQ(manager->getOverrideText(0, GetParam().overrideIndex), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Positions, OverrideTextTest,
                         ::testing::Values(OverrideTextCase{0, "1920x1080@60 Hz"},
                                           OverrideTextCase{1, "1280x1024@75 Hz"}, OverrideTextCase{2, "-1x480@-60 Hz"},
                                           OverrideTextCase{3, ""}, OverrideTextCase{4, ""}, OverrideTextCase{10, ""},
                                           OverrideTextCase{-1, ""}));

TEST_F(QueryTest, OverrideTextOfADisplayWithoutOverrides)
{
    EXPECT_EQ(manager->overrideCount(1), 0);
    EXPECT_EQ(manager->getOverrideText(1, 0), "");
}

// The expected results are indexes into the manager's list, or -1 for no match.
struct FindCase {
    const char *name;
    std::vector<std::string> devices;
    std::string text;
    int32_t found;       /* by findDisplay */
    int32_t foundByName; /* by findDisplayByName */
};

class FindDisplayTest : public ManagerTest, public ::testing::WithParamInterface<FindCase> {};

/* findDisplayByName differs only where a short name matches exactly. */
TEST_P(FindDisplayTest, FindsTheFirstDeviceNameContainingTheText)
{
    const FindCase &c = GetParam();
    // One adapter with a single display per device name keeps the manager's index equal to the
    // position in devices, which the expected indexes rely on.
    for (std::size_t i = 0; i < c.devices.size(); ++i)
        fake.addDisplay(fake.addAdapter(int32_t(i), "Quen Vistra 8", c.devices[i]), 0, "Arvel Panel 24");
    ASSERT_EQ(openAndEnumerate(), int32_t(c.devices.size()));
    EXPECT_EQ(manager->findDisplay(c.text), c.found);
    EXPECT_EQ(manager->findDisplayByName(c.text), c.foundByName);
}

// In EarlierOfTwo, "\\.\DISPLAY10" contains "DISPLAY1", so findDisplay stops at 0, while
// findDisplayByName prefers entry 1, whose name without the prefix is exactly the text. An empty
// text is contained in any string, even an empty one, so entries without a device name must be
// skipped explicitly: {"", "\\.\DISPLAY2"} gives 1 and two empty names give -1.
INSTANTIATE_TEST_SUITE_P(
    Texts, FindDisplayTest,
    ::testing::Values(FindCase{"Exact", {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"}, "\\\\.\\DISPLAY2", 1, 1},
                      FindCase{"Substring", {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"}, "DISPLAY2", 1, 1},
                      FindCase{"EarlierOfTwo", {"\\\\.\\DISPLAY10", "\\\\.\\DISPLAY1"}, "DISPLAY1", 0, 1},
                      FindCase{"CaseSensitive", {"\\\\.\\DISPLAY1"}, "display1", -1, -1},
                      FindCase{"NoMatch", {"\\\\.\\DISPLAY1"}, "DISPLAY3", -1, -1},
                      FindCase{"EmptyText", {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"}, "", 0, 0},
                      FindCase{"EmptyTextSkipsEmptyName", {"", "\\\\.\\DISPLAY2"}, "", 1, 1},
                      FindCase{"EmptyTextOnlyEmptyNames", {"", ""}, "", -1, -1},
                      FindCase{"EmptyNameBeforeAMatch", {"", "\\\\.\\DISPLAY2"}, "DISPLAY2", 1, 1},
                      FindCase{"EmptyList", {}, "DISPLAY1", -1, -1}),
    [](const ::testing::TestParamInfo<FindCase> &info) { return std::string(info.param.name); });

TEST_F(ManagerTest, FindDisplayByNamePrefersTheExactShortName)
{
    fake.addDisplay(fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY10"), 0, "Arvel Panel 24");
    fake.addDisplay(fake.addAdapter(1, "Quen Vistra 8", "\\\\.\\DISPLAY1"), 0, "Arvel Panel 24");
    ASSERT_EQ(openAndEnumerate(), 2);
    EXPECT_EQ(manager->findDisplayByName("DISPLAY1"), 1);
    EXPECT_EQ(manager->findDisplayByName("DISPLAY10"), 0);
    // No short name equals "DISPLAY", so the lookup falls back to the first name containing it,
    // entry 0.
    EXPECT_EQ(manager->findDisplayByName("DISPLAY"), 0);
    EXPECT_EQ(manager->findDisplayByName("DISPLAY7"), -1);
}

struct WorkstationCase {
    const char *name;
    std::vector<std::string> adapterNames;
    bool workstation;
};

class WorkstationAdapterTest : public ManagerTest, public ::testing::WithParamInterface<WorkstationCase> {};

// The answer depends on whether the adapter name of entry 0 contains "Quen", in that case and at
// any position. A match in a later entry does not count, and an empty list gives false without an
// entry 0 being read.
TEST_P(WorkstationAdapterTest, TestsOnlyTheFirstEntry)
{
    const WorkstationCase &c = GetParam();
    for (std::size_t i = 0; i < c.adapterNames.size(); ++i)
        fake.addDisplay(fake.addAdapter(int32_t(i), c.adapterNames[i], "\\\\.\\DISPLAY1"), 0, "Arvel Panel 24");
    ASSERT_EQ(openAndEnumerate(), int32_t(c.adapterNames.size()));
    EXPECT_EQ(manager->isWorkstationAdapter(), c.workstation);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WorkstationAdapterTest,
    ::testing::Values(WorkstationCase{"Leading", {"Quen Vistra 8"}, true},
                      WorkstationCase{"Inside", {"Tarnix Quen 4"}, true},
                      WorkstationCase{"LowerCase", {"quen vistra 8"}, false},
                      WorkstationCase{"UpperCase", {"QUEN VISTRA 8"}, false},
                      WorkstationCase{"OnlySecondEntry", {"Tarnix Lumo 2", "Quen Vistra 8"}, false},
                      WorkstationCase{"FirstEntryOfTwo", {"Quen Vistra 8", "Tarnix Lumo 2"}, true},
                      WorkstationCase{"NoDisplays", {}, false}),
    [](const ::testing::TestParamInfo<WorkstationCase> &info) { return std::string(info.param.name); });

} // namespace
