/* SPDX-License-Identifier: MIT */
/* Building the list of active displays, and what the library's untrusted
 * answers may and may not do to it. */
#include "ManagerTestSupport.h"

#include "TestHeap.h"

#include <climits>
#include <optional>

namespace {

/* Adapter 3 active with displays 0 and 1, adapter 7 inactive, adapter 9
 * active with display 4. */
class EnumerateTest : public ManagerTest {
protected:
    // The log is cleared last, after initialize(), so the calls a test sees start with its own
    // first enumeration and not with the opening of the library.
    void SetUp() override
    {
        // Each reference is used up before the next addAdapter call, so the scene does not depend
        // on an earlier one staying valid.
        FakeAdapter &first = fake.addAdapter(3, "Quen Vistra 8", "\\\\.\\DISPLAY1");
        fake.addDisplay(first, 0, "Arvel Panel 24").overrides = {fakeOverride(1280, 1024, 75)};
        fake.addDisplay(first, 1, "Arvel Panel 27");
        // The inactive adapter has a display too: if the active flag were ignored, the count would
        // be 4 instead of 3.
        FakeAdapter &idle = fake.addAdapter(7, "Quen Vistra 4", "\\\\.\\DISPLAY2");
        idle.active = false;
        fake.addDisplay(idle, 0, "Idle Panel");
        FakeAdapter &third = fake.addAdapter(9, "Quen Vistra 2", "\\\\.\\DISPLAY3");
        // Display index 4 differs from its place in the adapter's list (0) and in the manager's
        // list (2), so mixing these numbers up shows in the tests.
        fake.addDisplay(third, 4, "Orlin Wide 34").overrides = {fakeOverride(800, 600, 60), fakeOverride(640, 480, 60)};
        ASSERT_TRUE(manager->initialize());
        fake.clearLog();
    }
};

// Pins the whole conversation of one enumeration: first the names in order, then the arguments
// call by call.
TEST_F(EnumerateTest, CallsTheLibraryInOrderWithTheExpectedArguments)
{
    ASSERT_EQ(manager->enumerateDisplays(), 3);

    // One count and one read of all adapter records, then for each adapter an active query,
    // followed for active ones by the display list and one override list per display. Adapter 7
    // leaves only its active query, the second of the three.
    const std::vector<std::string> expected = {
        "Vrel_Adapter_NumberOfAdapters_Get",
        "Vrel_Adapter_AdapterInfo_Get",
        "Vrel_Adapter_Active_Get",
        "Vrel_Display_DisplayInfo_Get",
        "Vrel_Display_ModeTimingOverrideList_Get",
        "Vrel_Display_ModeTimingOverrideList_Get",
        "Vrel_Adapter_Active_Get",
        "Vrel_Adapter_Active_Get",
        "Vrel_Display_DisplayInfo_Get",
        "Vrel_Display_ModeTimingOverrideList_Get",
    };
    // This has to be an ASSERT, since the checks below index the log at fixed positions up to 9.
    // Those positions fit calls() only while enumeration makes no platform calls, which
    // callNames() leaves out.
    ASSERT_EQ(fake.callNames(), expected) << fake.describeLog();
    const std::vector<FakeCall> &calls = fake.calls();

    EXPECT_NE(calls[1].args[0], 0);
    // The size is that of the whole buffer, 3 records of 1572 bytes = 4716, not of one record.
    EXPECT_EQ(calls[1].args[1], 3 * 1572);

    EXPECT_EQ(calls[2].args[0], 3);
    EXPECT_EQ(calls[6].args[0], 7);
    EXPECT_EQ(calls[7].args[0], 9);

    EXPECT_EQ(calls[3].args[0], 3);
    // The last argument is the hook's `force` parameter; enumeration passes 0 for it.
    EXPECT_EQ(calls[3].args[3], 0);
    EXPECT_EQ(calls[8].args[0], 9);
    EXPECT_EQ(calls[8].args[3], 0);

    const std::vector<std::pair<int64_t, int64_t>> overrideLists = {{3, 0}, {3, 1}, {9, 4}};
    // Log positions of the three override list calls, in step with the adapter and display pairs
    // above.
    const std::vector<std::size_t> at = {4, 5, 9};
    for (std::size_t i = 0; i < at.size(); ++i) {
        const FakeCall &call = calls[at[i]];
        EXPECT_EQ(call.args[0], overrideLists[i].first);
        EXPECT_EQ(call.args[1], overrideLists[i].second);
        // Ten is the capacity of the manager's override buffer, and the two pointers after it
        // receive the records and their count.
        EXPECT_EQ(call.args[2], 10);
        EXPECT_NE(call.args[3], 0);
        EXPECT_NE(call.args[4], 0);
    }
}

TEST_F(EnumerateTest, ListsEachActiveDisplayWithItsAdapterAndOverrides)
{
    ASSERT_EQ(manager->enumerateDisplays(), 3);
    ASSERT_EQ(manager->displayCount(), 3u);

    // The three expectation lists run in step with the display list: entries 0 and 1 are the
    // displays of adapter 3, entry 2 is display 4 of adapter 9. The override counts 1, 0 and 2 all
    // differ, so an entry holding another one's list is noticed.
    const std::vector<std::string> adapters = {"Quen Vistra 8", "Quen Vistra 8", "Quen Vistra 2"};
    const std::vector<std::string> devices = {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY1", "\\\\.\\DISPLAY3"};
    const std::vector<int32_t> overrideCounts = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->getAdapterName(i), adapters[std::size_t(i)]);
        EXPECT_EQ(manager->getDeviceName(i), devices[std::size_t(i)]);
        EXPECT_EQ(manager->overrideCount(i), overrideCounts[std::size_t(i)]);
    }
    EXPECT_EQ(manager->getOverrideText(2, 1), "640x480@60 Hz");
    // The display lists are allocated on the library's behalf, and enumeration has given them back
    // by the time it returns, without waiting for releaseDisplays().
    EXPECT_EQ(fake.unreleasedLists(), 0);
}

TEST_F(EnumerateTest, ReleaseAndEnumerateAgainGivesTheSameList)
{
    ASSERT_EQ(manager->enumerateDisplays(), 3);
    manager->releaseDisplays();
    EXPECT_EQ(manager->displayCount(), 0u);
    // An index past the end gives an empty text, so callers may ask for entry 0 of an empty list.
    EXPECT_EQ(manager->getDeviceName(0), "");
    EXPECT_EQ(manager->enumerateDisplays(), 3);
    EXPECT_EQ(manager->getOverrideText(0, 0), "1280x1024@75 Hz");
    // Each enumeration is handed one display list per active adapter, so two rounds over adapters
    // 3 and 9 make 2 * 2 = 4.
    EXPECT_EQ(fake.allocations().size(), 4u);
    EXPECT_EQ(fake.unreleasedLists(), 0);
}

TEST_F(EnumerateTest, FailedActiveQueryCountsAsInactive)
{
    // The flag is set to 1 even where the call fails with 5, so the manager has to check the
    // result code before it believes the flag.
    fake.hooks.Vrel_Adapter_Active_Get = [](int32_t adapterIndex, int32_t *active) {
        *active = 1;
        return adapterIndex == 3 ? 5 : 0;
    };
    EXPECT_EQ(manager->enumerateDisplays(), 2); /* adapter 7 is active now, 3 is unreadable */
    EXPECT_EQ(manager->getDeviceName(0), "\\\\.\\DISPLAY2");
    EXPECT_EQ(manager->getDeviceName(1), "\\\\.\\DISPLAY3");
    // Only adapters 7 and 9 are asked for displays; the failed query ends the work on adapter 3.
    EXPECT_EQ(fake.countOf("Vrel_Display_DisplayInfo_Get"), 2);
}

TEST_F(EnumerateTest, UnreadableDisplayListSkipsOnlyThatAdapterAndIsReleased)
{
    // The model runs first, so the list really is allocated and stored through `list`; only then
    // is the code for adapter 3 replaced by 8. Releasing lists only on success would leave this
    // one behind.
    fake.hooks.Vrel_Display_DisplayInfo_Get = [this](int32_t adapterIndex, int32_t *count, DisplayRecord **list,
                                                     int32_t force) {
        const int32_t code = fake.model.Vrel_Display_DisplayInfo_Get(adapterIndex, count, list, force);
        return adapterIndex == 3 ? 8 : code; /* a failure that hands out a list all the same */
    };
    EXPECT_EQ(manager->enumerateDisplays(), 1);
    // Nothing is kept for the skipped adapter, so the display of adapter 9 moves up to entry 0.
    EXPECT_EQ(manager->getDeviceName(0), "\\\\.\\DISPLAY3");
    // One list from the failed call and one from adapter 9; both have to be released.
    EXPECT_EQ(fake.allocations().size(), 2u);
    EXPECT_EQ(fake.unreleasedLists(), 0);
}

TEST_F(EnumerateTest, UnreadableOverrideListStillGivesAnEntry)
{
    // Display 0 of adapter 3 fails with 4 although a count of 5 is written, while displays 1 and 4
    // succeed with the same count. No hook call writes a record, so only the count tells the
    // entries apart.
    fake.hooks.Vrel_Display_ModeTimingOverrideList_Get = [](int32_t, int32_t displayIndex, int32_t, ModeTimingRecord *,
                                                            int32_t *count) {
        *count = 5;
        return displayIndex == 0 ? 4 : 0;
    };
    EXPECT_EQ(manager->enumerateDisplays(), 3);
    // The count that came with a failed call is dropped, but the display itself stays listed.
    EXPECT_EQ(manager->overrideCount(0), 0);
    EXPECT_EQ(manager->getOverrideText(0, 0), "");
    EXPECT_EQ(manager->overrideCount(1), 5);
    EXPECT_EQ(manager->overrideCount(2), 5);
}

TEST_F(EnumerateTest, LibraryCallsLeaveTheirCodeInLastResult)
{
    // The override list of adapter 9 is the last library call of the enumeration, so its 42 is the
    // code that remains, and the failure does not cost the display its entry.
    fake.hooks.Vrel_Display_ModeTimingOverrideList_Get = [](int32_t adapterIndex, int32_t, int32_t, ModeTimingRecord *,
                                                            int32_t *count) {
        *count = 0;
        return adapterIndex == 9 ? 42 : 0;
    };
    EXPECT_EQ(manager->enumerateDisplays(), 3);
    EXPECT_EQ(manager->lastResultCode(), 42);
}

// One way for enumeration to fail before it reaches any adapter; `name` becomes the suffix of the
// test's name.
struct StartFailure {
    const char *name;
    const char *entryPoint;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class EnumerateStartFailureTest : public EnumerateTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(EnumerateStartFailureTest, FailsWithAnEmptyList)
{
    // A successful round comes first, so the failure is met by a manager that has already held
    // adapters and displays, not by a fresh one.
    ASSERT_EQ(manager->enumerateDisplays(), 3);
    manager->releaseDisplays();
    fake.clearLog();
    // The next call of the chosen entry point returns 6, the code expected from lastResultCode()
    // below.
    fake.scriptResults(GetParam().entryPoint, {6});

    EXPECT_EQ(manager->enumerateDisplays(), 0);
    EXPECT_EQ(manager->displayCount(), 0u);
    EXPECT_EQ(manager->lastResultCode(), 6);
    // For the count call this means that the records are not asked for, and for the records call
    // that no adapter is queried.
    EXPECT_EQ(fake.callNames().back(), GetParam().entryPoint) << "nothing is called after the failure";
    EXPECT_EQ(manager->getAdapterName(0), "");
    EXPECT_FALSE(manager->isWorkstationAdapter());
}

// GoogleTest accepts only letters, digits and underscores in these names, so the case names must
// stay free of spaces and dots.
INSTANTIATE_TEST_SUITE_P(Calls, EnumerateStartFailureTest,
                         ::testing::Values(StartFailure{"AdapterCount", "Vrel_Adapter_NumberOfAdapters_Get"},
                                           StartFailure{"AdapterInfo", "Vrel_Adapter_AdapterInfo_Get"}),
                         [](const ::testing::TestParamInfo<StartFailure> &info) {
                             return std::string(info.param.name);
                         });

// One adapter count reported by the library and how far enumeration gets with it.
struct AdapterCountCase {
    const char *name;
    int32_t count;
    // The size passed with the records call. At 0 the call is still made, but with a null buffer.
    int64_t askedBytes;                 /* -1: the records are not asked for */
    std::vector<int64_t> activeQueries; /* the adapter indexes asked about, in order */
    int32_t displays;
};

class AdapterCountTest : public EnumerateTest, public ::testing::WithParamInterface<AdapterCountCase> {};

/* A count with no adapters reads no records; one whose records do not fit
 * the 32-bit size argument, or do not fit in memory, fails as a failed call
 * does, whatever the enumeration before found; records counted but not
 * written read as zeros (adapter 0, which the library does not know), not
 * as what the memory held before. */
TEST_P(AdapterCountTest, ReadsOnlyWhatTheCountAllows)
{
    const AdapterCountCase &c = GetParam();
    // Unlike the start failure test, this one does not call releaseDisplays() afterwards: the
    // second enumeration itself has to drop the three entries found here.
    ASSERT_EQ(manager->enumerateDisplays(), 3);
    // Only the reported number changes; the scene still has its three adapters, which is how the
    // count and the written records come apart.
    fake.model.reportedAdapterCount = c.count;
    fake.clearLog();

    EXPECT_EQ(manager->enumerateDisplays(), c.displays);
    EXPECT_EQ(manager->displayCount(), std::size_t(c.displays));
    std::vector<int64_t> activeQueries;
    for (const FakeCall &call : fake.callsOf("Vrel_Adapter_Active_Get"))
        activeQueries.push_back(call.args[0]);
    EXPECT_EQ(activeQueries, c.activeQueries);
    const std::vector<FakeCall> infos = fake.callsOf("Vrel_Adapter_AdapterInfo_Get");
    // The count is refused before any records are read, so there is no call whose arguments could
    // be checked.
    if (c.askedBytes < 0) {
        EXPECT_TRUE(infos.empty());
        EXPECT_EQ(manager->getAdapterName(0), "");
        return;
    }
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].args[1], c.askedBytes);
    // A buffer pointer is passed exactly when there are bytes to fill.
    EXPECT_EQ(infos[0].args[0] != 0, c.askedBytes > 0);
}

// 1000000 * 1572 = 1572000000 stays below 2147483647, so that case fails in the allocation and not
// in the size check. If the heap limit were raised above this, the case would no longer test
// running out of memory.
static_assert(1000000 * 1572LL > int64_t(kLargestBlock) && 1000000 * 1572LL <= INT32_MAX,
              "a million adapter records fit the size argument, but not the test heap");

// Five reported adapters ask for 7860 bytes; three records are written, and the two left as zeros
// are queried as adapter 0 and add no display. INT32_MAX / 1572 is 1366083, and one more adapter
// needs 2147484048 bytes, 401 too many for the size argument. Zero and negative counts all come
// down to a size of 0.
INSTANTIATE_TEST_SUITE_P(Counts, AdapterCountTest,
                         ::testing::Values(AdapterCountCase{"Zero", 0, 0, {}, 0},
                                           AdapterCountCase{"Negative", -1, 0, {}, 0},
                                           AdapterCountCase{"Lowest", INT32_MIN, 0, {}, 0},
                                           AdapterCountCase{"MoreThanWritten", 5, 5 * 1572, {3, 7, 9, 0, 0}, 3},
                                           AdapterCountCase{"MillionBeyondMemory", 1000000, -1, {}, 0},
                                           AdapterCountCase{"FirstTooLarge", INT32_MAX / 1572 + 1, -1, {}, 0},
                                           AdapterCountCase{"Largest", INT32_MAX, -1, {}, 0}),
                         [](const ::testing::TestParamInfo<AdapterCountCase> &info) {
                             return std::string(info.param.name);
                         });

// A display's state bits and whether a display with them belongs in the list.
struct StateCase {
    uint32_t stateBits;
    bool listed;
};

class DisplayStateTest : public ManagerTest, public ::testing::WithParamInterface<StateCase> {};

// The display is the only one in the scene, so the result of the enumeration is the answer for its
// bits.
TEST_P(DisplayStateTest, ListsOnlyDisplaysWithBothBits)
{
    FakeAdapter &adapter = fake.addAdapter(2, "Quen Vistra 8", "\\\\.\\DISPLAY1");
    fake.addDisplay(adapter, 5, "Arvel Panel 24").stateBits = GetParam().stateBits;
    EXPECT_EQ(openAndEnumerate(), GetParam().listed ? 1 : 0);
}

// The two lowest bits are both required and higher ones do not matter: 5 (binary 101) lacks the
// second bit and is left out, 7 (binary 111) has both and is listed.
INSTANTIATE_TEST_SUITE_P(Bits, DisplayStateTest,
                         ::testing::Values(StateCase{0, false}, StateCase{1, false}, StateCase{2, false},
                                           StateCase{3, true}, StateCase{4, false}, StateCase{5, false},
                                           StateCase{7, true}, StateCase{0xFFFFFFFFu, true}));

TEST_F(ManagerTest, DisplayRecordOfAnotherAdapterGivesNoEntry)
{
    FakeAdapter &adapter = fake.addAdapter(2, "Quen Vistra 8", "\\\\.\\DISPLAY1");
    // The list is asked for with adapter 2, but this record names adapter 1, so the record does
    // not match the query that returned it.
    fake.addDisplay(adapter, 0, "Stray Panel").recordAdapterIndex = 1;
    fake.addDisplay(adapter, 1, "Arvel Panel 24");
    ASSERT_EQ(openAndEnumerate(), 1);
    // The record that was passed over leaves no gap: the second display becomes entry 0.
    EXPECT_EQ(manager->getMonitorName(0), "Arvel Panel 24");
}

TEST_F(ManagerTest, TwoDisplaysOnOneAdapterShareItsRecord)
{
    FakeAdapter &adapter = fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
    fake.addDisplay(adapter, 0, "Arvel Panel 24");
    fake.addDisplay(adapter, 1, "Arvel Panel 27");
    // Settings belong to a device name, not to a display, so both entries have to report the same
    // mode.
    fake.setCurrentSettings("\\\\.\\DISPLAY1", 2560, 1440, 75);
    ASSERT_EQ(openAndEnumerate(), 2);

    for (int i = 0; i < 2; ++i) {
        // Starting at -1 makes an output that was never written fail the comparison.
        int32_t width = -1;
        int32_t height = -1;
        manager->getCurrentResolution(i, width, height);
        EXPECT_EQ(width, 2560);
        EXPECT_EQ(height, 1440);
        EXPECT_EQ(manager->getCurrentRefreshRate(i), 75);
    }
    for (const FakeCall &call : fake.callsOf("currentSettings"))
        EXPECT_EQ(call.text, "\\\\.\\DISPLAY1");
    // The name matches without its leading backslashes, and of two entries with the same device
    // the first one is returned.
    EXPECT_EQ(manager->findDisplay("DISPLAY1"), 0);
}

// `written` is how many records the driver stores in the buffer, `reported` the count it claims,
// and `kept` the count the manager should hold.
struct OverrideCountCase {
    int32_t written;
    int32_t reported;
    int32_t kept;
};

class ReportedOverrideCountTest : public ManagerTest, public ::testing::WithParamInterface<OverrideCountCase> {
protected:
    /* The display's list in the driver: `count` records from width `first`. */
    void setDriverList(int32_t count, int32_t first, std::optional<int32_t> reported)
    {
        // The display must already be in the scene, so addDisplay has to run before this helper.
        FakeDisplay &display = fake.model.adapters[0].displays[0];
        display.overrides.clear();
        for (int32_t i = 0; i < count; ++i)
            display.overrides.push_back(fakeOverride(first + i, 480, 60));
        // With no value the fake reports the number of records it holds, which the refill to ten
        // in the test depends on.
        display.reportedOverrideCount = reported;
    }

    /* What the manager holds: the written records, then zeros up to the
     * count it kept, and nothing beyond. */
    void expectList(const OverrideCountCase &c)
    {
        // An ASSERT in a helper leaves only the helper, so the test that called it goes on.
        ASSERT_EQ(manager->overrideCount(0), c.kept);
        // For 2 written and 5 reported, entries 0 and 1 read 640x480 and 641x480 at 60 Hz, entries
        // 2 to 4 read 0x0@0 Hz, and entry 5 is past the end and gives an empty text.
        for (int32_t i = 0; i < c.kept; ++i)
            EXPECT_EQ(manager->getOverrideText(0, i),
                      i < c.written ? std::to_string(640 + i) + "x480@60 Hz" : "0x0@0 Hz")
                << "override " << i;
        EXPECT_EQ(manager->getOverrideText(0, c.kept), "");
    }
};

/* The count is the driver's word, but the buffer holds ten, and records
 * counted but not written read as zeros, at the enumeration and on the
 * re-read after a write, when the buffer held ten others before. */
TEST_P(ReportedOverrideCountTest, StaysWithinTheBuffer)
{
    const OverrideCountCase &c = GetParam();
    fake.addDisplay(fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1"), 0, "Arvel Panel 24");
    setDriverList(c.written, 640, c.reported);
    ASSERT_EQ(openAndEnumerate(), 1);
    {
        SCOPED_TRACE("enumeration");
        expectList(c);
    }

    /* A deletion of a mode the driver does not hold is refused, and the
     * list is read again all the same. */
    ModeTimingRecord absent = fakeOverride(1, 1, 1, StandardRemove);
    // Ten records from width 900 fill the whole buffer. Any of them left over in the next read
    // would show as a width of 900 or more, where zeros are expected.
    setDriverList(10, 900, std::nullopt);
    manager->setOverrideOnAllDisplays(absent);
    ASSERT_EQ(manager->overrideCount(0), 10);
    setDriverList(c.written, 640, c.reported);
    // The result is 0 because no display took the deletion, yet the list is replaced by the one
    // set just above.
    EXPECT_EQ(manager->setOverrideOnAllDisplays(absent), 0);
    // One read for each of the two writes; the read made during enumeration is not in this log.
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverrideList_Get"), 2);
    SCOPED_TRACE("re-read after a write");
    expectList(c);
}

// Reported counts above ten are cut to 10 and negative ones become 0. The manager goes by the
// report and not by what was written, so 10 written and 3 reported keeps 3, while 2 written and 11
// reported keeps 10, eight of them zeros.
INSTANTIATE_TEST_SUITE_P(Counts, ReportedOverrideCountTest,
                         ::testing::Values(OverrideCountCase{10, 0, 0}, OverrideCountCase{10, 3, 3},
                                           OverrideCountCase{10, 10, 10}, OverrideCountCase{10, 11, 10},
                                           OverrideCountCase{10, INT32_MAX, 10}, OverrideCountCase{10, -1, 0},
                                           OverrideCountCase{10, INT32_MIN, 0}, OverrideCountCase{2, 5, 5},
                                           OverrideCountCase{0, 3, 3}, OverrideCountCase{2, 11, 10}));

class MalformedDisplayListTest : public ManagerTest, public ::testing::WithParamInterface<DisplayListCase> {};

/* A list whose count cannot be right gives no displays, and a list that
 * was handed out is still released. */
TEST_P(MalformedDisplayListTest, GivesNoDisplays)
{
    FakeAdapter &adapter = fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
    fake.addDisplay(adapter, 0, "Arvel Panel 24");
    fake.addDisplay(adapter, 1, "Arvel Panel 27");
    const DisplayListCase c = GetParam();
    // Replaces the display list call with one that reports the case's count and hands out a list
    // only if `withList` is set.
    fake.hooks.Vrel_Display_DisplayInfo_Get = displayInfoCounting(fake, c.count, c.withList);
    ASSERT_TRUE(manager->initialize());

    EXPECT_EQ(manager->enumerateDisplays(), 0);
    // With no display accepted, there is none whose overrides could be asked for.
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverrideList_Get"), 0);
    ASSERT_EQ(fake.allocations().size(), c.withList ? 1u : 0u);
    if (c.withList) {
        // Exactly one release: 0 would be a leak, 2 a double free.
        EXPECT_EQ(fake.allocations()[0].releases, 1);
    }
}

// A negative count must not keep the list from being released, and a count of 2 without a list
// must not lead to reading through the missing pointer.
INSTANTIATE_TEST_SUITE_P(Lists, MalformedDisplayListTest,
                         ::testing::Values(DisplayListCase{"NegativeCount", -1, true},
                                           DisplayListCase{"LowestCount", INT32_MIN, true},
                                           DisplayListCase{"CountWithoutList", 2, false}),
                         [](const ::testing::TestParamInfo<DisplayListCase> &info) {
                             return std::string(info.param.name);
                         });

// Lengths of the texts put into the three fields, whose sizes are 256, 1036 and 528 bytes.
struct TextFieldCase {
    const char *name;
    std::size_t adapterNameLength;
    std::size_t deviceNameLength;
    std::size_t monitorNameLength;
};

class UnterminatedTextTest : public ManagerTest, public ::testing::WithParamInterface<TextFieldCase> {};

/* A text that fills its field without a NUL ends where its room ends,
 * never in the next field or past the record. */
TEST_P(UnterminatedTextTest, EndsWithItsField)
{
    const TextFieldCase c = GetParam();
    // The four letters of the prefix count towards the length, so a case needs an adapter name
    // length of at least 4; 256 gives the prefix and 252 times 'a'.
    FakeAdapter &adapter = fake.addAdapter(0, "Quen" + std::string(c.adapterNameLength - 4, 'a'),
                                           std::string(c.deviceNameLength, 'd'));
    fake.addDisplay(adapter, 0, std::string(c.monitorNameLength, 'm'));
    ASSERT_EQ(openAndEnumerate(), 1);

    // A text that ran on into the next field would come out longer than its own field, so
    // comparing sizes is enough. Terminated texts keep their full length, 255 here, and a text of
    // 400 is cut to 256.
    EXPECT_EQ(manager->getAdapterName(0).size(), std::min<std::size_t>(c.adapterNameLength, 256));
    EXPECT_EQ(manager->getDeviceName(0).size(), std::min<std::size_t>(c.deviceNameLength, 1036));
    EXPECT_EQ(manager->getMonitorName(0).size(), std::min<std::size_t>(c.monitorNameLength, 528));
    // The adapter check has to work on a name without a NUL as well.
    EXPECT_TRUE(manager->isWorkstationAdapter());
}

// The lengths are one below the field size, which leaves room for the NUL, then exactly the field
// size, then well beyond it.
INSTANTIATE_TEST_SUITE_P(Fields, UnterminatedTextTest,
                         ::testing::Values(TextFieldCase{"Terminated", 255, 1035, 527},
                                           TextFieldCase{"ExactlyFull", 256, 1036, 528},
                                           TextFieldCase{"Overlong", 400, 2000, 900}),
                         [](const ::testing::TestParamInfo<TextFieldCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
