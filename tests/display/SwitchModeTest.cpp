/* SPDX-License-Identifier: MIT */
/* Switching a display's mode and verifying it by reading it back. */
#include "ManagerTestSupport.h"

namespace {

/* Adapter 5 ("\\.\DISPLAY2") with display 2 running 1920x1080@60 and
 * offering 1280x1024@60 as a second mode. */
class SwitchModeTest : public ManagerTest {
protected:
    void SetUp() override
    {
        FakeAdapter &adapter = fake.addAdapter(5, "Quen Vistra 8", "\\\\.\\DISPLAY2");
        fake.addDisplay(adapter, 2, "Arvel Panel 24").modes = {fakeMode(1920, 1080, 60.0f),
                                                               fakeMode(1280, 1024, 60.0f)};
        ASSERT_EQ(openAndEnumerate(), 1);
        // enumerationLists is still 0 here, so switchLists() returns the full count, which then
        // becomes the baseline. From then on the helpers see only lists handed out by the switch
        // under test.
        enumerationLists = switchLists();
    }

    /* Lists handed out since the enumeration. */
    std::size_t switchLists() const { return fake.allocations().size() - enumerationLists; }
    // Index 0 is the list of the switch's first read and index 1 that of the read-back, provided
    // both reads handed one out.
    const FakeAllocation &switchList(std::size_t i) const { return fake.allocations()[enumerationLists + i]; }

    // Refers to the fake driver's own display, so a change made here appears in the next read.
    FakeDisplay &display() { return fake.model.adapters[0].displays[0]; }

    std::size_t enumerationLists = 0;

    /* The first record of each list written, in order. */
    std::vector<ModeRecord> firstRecordsWritten() const
    {
        std::vector<ModeRecord> records;
        // A logged write holds the bytes of its whole list; only the leading record is taken,
        // since that is the one the switch edits.
        for (const FakeCall &call : fake.callsOf("Vrel_Display_Modes_Set"))
            records.push_back(recordFromBytes<ModeRecord>(call.bytes));
        return records;
    }
};

TEST_F(SwitchModeTest, WritesTheRequestedModeAndReadsItBack)
{
    EXPECT_TRUE(manager->switchDisplayMode(0, 1600, 1200, 75));

    const std::vector<std::string> expected = {"Vrel_Display_Modes_Get", "currentSettings", "Vrel_Display_Modes_Set",
                                               "Vrel_Display_Modes_Get"};
    // Passing true keeps the settings query among the names, which the detour test below leaves
    // out. The order matters: the settings are compared with the request before anything is
    // written.
    ASSERT_EQ(fake.callNames(true), expected) << fake.describeLog();
    const std::vector<FakeCall> &calls = fake.calls();
    EXPECT_EQ(calls[0].args[0], 5);
    EXPECT_EQ(calls[0].args[1], 2);
    EXPECT_EQ(calls[1].text, "\\\\.\\DISPLAY2");
    EXPECT_EQ(calls[2].args[0], 5);
    EXPECT_EQ(calls[2].args[1], 2);
    EXPECT_EQ(calls[2].args[2], 2);
    // The list is edited in place and handed back, so the manager may not release it until the
    // write has returned.
    EXPECT_EQ(calls[2].args[3], int64_t(reinterpret_cast<intptr_t>(switchList(0).block)))
        << "the list as the library handed it out";

    /* Three fields change; the driver's other bytes and records go back as they came. */
    const std::vector<uint8_t> written = calls[2].bytes;
    // Two records of 60 bytes. The first must differ from the driver's original in width, height
    // and refresh rate alone, and the second not at all.
    ASSERT_EQ(written.size(), 120u);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 60), bytesOfRecord(fakeMode(1600, 1200, 75.0f)));
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 60, written.end()), bytesOfRecord(fakeMode(1280, 1024, 60.0f)));
    // One list from the first read and one from the read-back.
    EXPECT_EQ(switchLists(), 2u);
}

// A request for the running mode first sends the display to 1280x1024@60 and then to the requested
// mode. There is a single read before the two writes, so both work from the same list, and only
// the final mode is read back.
TEST_F(SwitchModeTest, CurrentModeIsReachedThroughADetour)
{
    EXPECT_TRUE(manager->switchDisplayMode(0, 1920, 1080, 60));

    const std::vector<std::string> expected = {"Vrel_Display_Modes_Get", "Vrel_Display_Modes_Set",
                                               "Vrel_Display_Modes_Set", "Vrel_Display_Modes_Get"};
    ASSERT_EQ(fake.callNames(), expected) << fake.describeLog();
    const std::vector<ModeRecord> written = firstRecordsWritten();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(bytesOfRecord(written[0]), bytesOfRecord(fakeMode(1280, 1024, 60.0f)));
    EXPECT_EQ(bytesOfRecord(written[1]), bytesOfRecord(fakeMode(1920, 1080, 60.0f)));
    for (const FakeCall &call : fake.callsOf("Vrel_Display_Modes_Set")) {
        EXPECT_EQ(call.args[0], 5);
        EXPECT_EQ(call.args[1], 2);
        EXPECT_EQ(call.args[2], 2);
    }
}

struct CurrentModeCase {
    int32_t width;
    int32_t height;
    int32_t refreshRate;
    // Expected number of list writes: 2 when the detour is taken, 1 for a direct switch.
    int writes;
};

class DetourTest : public SwitchModeTest, public ::testing::WithParamInterface<CurrentModeCase> {};

/* Only a request equal to the current settings in all three values takes the detour. */
TEST_P(DetourTest, TakesTheDetourOnlyForTheCurrentMode)
{
    fake.setCurrentSettings("\\\\.\\DISPLAY2", 1920, 1080, 60);
    const CurrentModeCase &c = GetParam();
    EXPECT_TRUE(manager->switchDisplayMode(0, c.width, c.height, c.refreshRate));
    EXPECT_EQ(fake.countOf("Vrel_Display_Modes_Set"), c.writes);
}

// The first request equals the running mode. The other three differ from it in one value each, so
// leaving any value out of the comparison makes one of them write twice.
INSTANTIATE_TEST_SUITE_P(Requests, DetourTest,
                         ::testing::Values(CurrentModeCase{1920, 1080, 60, 2}, CurrentModeCase{1920, 1080, 59, 1},
                                           CurrentModeCase{1920, 1200, 60, 1}, CurrentModeCase{1680, 1080, 60, 1}));

// Without known settings the request cannot be recognised as the running mode, so it is written
// once, without the detour, and the switch can still succeed.
TEST_F(SwitchModeTest, FailedSettingsQueryIsNoCurrentMode)
{
    fake.failCurrentSettings("\\\\.\\DISPLAY2");
    EXPECT_TRUE(manager->switchDisplayMode(0, 1920, 1080, 60));
    EXPECT_EQ(fake.countOf("Vrel_Display_Modes_Set"), 1);
}

struct ReadBackCase {
    const char *name;
    // Applied to the stored first mode after the write, as if the driver had adjusted what it was
    // given.
    std::function<void(ModeRecord &)> driverChange;
};

class ReadBackTest : public SwitchModeTest, public ::testing::WithParamInterface<ReadBackCase> {};

/* The driver stores something other than what was written: any byte of
 * difference is a failed switch. */
TEST_P(ReadBackTest, DifferenceFailsTheSwitch)
{
    fake.hooks.Vrel_Display_Modes_Set = [this](int32_t adapterIndex, int32_t displayIndex, int32_t count,
                                               ModeRecord *list) {
        // The model has to store the list first; a change made before that would be overwritten by
        // the write.
        const int32_t code = fake.model.Vrel_Display_Modes_Set(adapterIndex, displayIndex, count, list);
        GetParam().driverChange(display().modes[0]);
        return code;
    };
    EXPECT_FALSE(manager->switchDisplayMode(0, 1600, 1200, 60));
    // Both reads handed out a list, so the false result comes from the comparison and not from a
    // failed read.
    EXPECT_EQ(switchLists(), 2u);
}

// The refresh rate is compared without tolerance: 59.94 is not 60. The driver bytes are flipped
// with XOR, which changes them whatever they held, and they show that the comparison also covers
// bytes the manager never sets itself.
INSTANTIATE_TEST_SUITE_P(
    Changes, ReadBackTest,
    ::testing::Values(ReadBackCase{"RefreshRate", [](ModeRecord &mode) { mode.refreshRate = 59.94f; }},
                      ReadBackCase{"Width", [](ModeRecord &mode) { mode.width = 1601; }},
                      ReadBackCase{"Height", [](ModeRecord &mode) { mode.height = 1199; }},
                      ReadBackCase{"FirstDriverByte", [](ModeRecord &mode) { mode.driverData0[0] ^= 1; }},
                      ReadBackCase{"LastDriverByte", [](ModeRecord &mode) { mode.driverData44[15] ^= 0x80; }}),
    [](const ::testing::TestParamInfo<ReadBackCase> &info) { return std::string(info.param.name); });

TEST_F(SwitchModeTest, OnlyTheFirstRecordIsCompared)
{
    fake.hooks.Vrel_Display_Modes_Set = [this](int32_t adapterIndex, int32_t displayIndex, int32_t count,
                                               ModeRecord *list) {
        const int32_t code = fake.model.Vrel_Display_Modes_Set(adapterIndex, displayIndex, count, list);
        // A changed second record and an additional third one must go unnoticed, so neither the
        // count nor the later records take part in the comparison.
        display().modes[1].width = 7;
        display().modes.push_back(fakeMode(640, 480, 60.0f));
        return code;
    };
    EXPECT_TRUE(manager->switchDisplayMode(0, 1600, 1200, 60));
}

TEST_F(SwitchModeTest, FailedWritesDoNotDecideTheOutcome)
{
    fake.hooks.Vrel_Display_Modes_Set = [this](int32_t adapterIndex, int32_t displayIndex, int32_t count,
                                               ModeRecord *list) {
        fake.model.Vrel_Display_Modes_Set(adapterIndex, displayIndex, count, list);
        // The model has already stored the mode, so this code contradicts what the display really
        // holds. The switch trusts the read-back, whose code 0 then replaces 12 as the last
        // result; callers cannot learn of the failed write from it.
        return 12;
    };
    EXPECT_TRUE(manager->switchDisplayMode(0, 1600, 1200, 60));
    EXPECT_EQ(manager->lastResultCode(), 0) << "the read-back's code";
}

TEST_F(SwitchModeTest, FirstReadFailingWritesNothing)
{
    fake.hooks.Vrel_Display_Modes_Get = [this](int32_t adapterIndex, int32_t displayIndex, int32_t *count,
                                               ModeRecord **list) {
        fake.model.Vrel_Display_Modes_Get(adapterIndex, displayIndex, count, list);
        return 4; /* failing with a list all the same */
    };
    EXPECT_FALSE(manager->switchDisplayMode(0, 1600, 1200, 60));
    EXPECT_EQ(fake.callNames(), std::vector<std::string>{"Vrel_Display_Modes_Get"});
    EXPECT_EQ(manager->lastResultCode(), 4);
    // A list that comes with a failing code is still the manager's to release, once, even though
    // none of its records is used.
    ASSERT_EQ(switchLists(), 1u);
    EXPECT_EQ(switchList(0).releases, 1);
}

TEST_F(SwitchModeTest, ReadBackFailingFailsTheSwitch)
{
    // The first read succeeds and the second returns 4. A scripted failure hands out no list, so
    // one list is expected in total.
    fake.scriptResults("Vrel_Display_Modes_Get", {0, 4});
    EXPECT_FALSE(manager->switchDisplayMode(0, 1600, 1200, 60));
    // The write has gone out by the time the read-back fails, so a false result does not mean that
    // the display kept its old mode.
    EXPECT_EQ(fake.countOf("Vrel_Display_Modes_Set"), 1);
    EXPECT_EQ(switchLists(), 1u);
}

TEST_F(SwitchModeTest, ReadBackFailingWithAListReleasesBoth)
{
    int reads = 0;
    fake.hooks.Vrel_Display_Modes_Get = [this, &reads](int32_t adapterIndex, int32_t displayIndex, int32_t *count,
                                                       ModeRecord **list) {
        const int32_t code = fake.model.Vrel_Display_Modes_Get(adapterIndex, displayIndex, count, list);
        // The hook is installed after the enumeration, so the count starts with the switch's own
        // reads and 2 is the read-back. Unlike the scripted failure, this one also hands out a
        // list, hence two lists below.
        return ++reads == 2 ? 4 : code;
    };
    EXPECT_FALSE(manager->switchDisplayMode(0, 1600, 1200, 60));
    EXPECT_EQ(switchLists(), 2u);
}

// Describes what one read returns: the count, and whether a list comes with it. onReadBack moves
// this answer from the first read to the second.
struct EmptyListCase {
    const char *name;
    int32_t count;
    bool withList;
    bool onReadBack;
};

class EmptyModeListTest : public SwitchModeTest, public ::testing::WithParamInterface<EmptyListCase> {};

/* With no first record there is nothing to write or compare: the switch
 * fails, and a list that came anyway is released. */
TEST_P(EmptyModeListTest, FailsAndReleasesTheList)
{
    const EmptyListCase c = GetParam();
    int reads = 0;
    fake.hooks.Vrel_Display_Modes_Get = [this, c, &reads](int32_t adapterIndex, int32_t displayIndex, int32_t *count,
                                                          ModeRecord **list) {
        // For read-back cases the first read goes to the model so that the switch gets as far as
        // writing. Otherwise the counter is not touched and the odd answer comes at once.
        if (c.onReadBack && ++reads == 1)
            return fake.model.Vrel_Display_Modes_Get(adapterIndex, displayIndex, count, list);
        *list = c.withList
            ? fake.allocateRecords(std::vector<ModeRecord>{fakeMode(1600, 1200, 60.0f)}, "Vrel_Display_Modes_Get")
            : nullptr;
        *count = c.count;
        // The call reports success, so the manager has to notice the missing first record from the
        // count and the pointer, not from the code.
        return 0;
    };
    EXPECT_FALSE(manager->switchDisplayMode(0, 1600, 1200, 60));
    // A bad first read must stop the switch before any write; a bad read-back comes after one.
    EXPECT_EQ(fake.countOf("Vrel_Display_Modes_Set"), c.onReadBack ? 1 : 0);
    // Adds the odd read's list, if it has one, to the list of a good first read. ReadBackEmpty
    // gives 1 + 1 = 2, ReadBackWithoutList 0 + 1 = 1 and CountWithoutList 0.
    EXPECT_EQ(switchLists(), std::size_t(c.withList) + std::size_t(c.onReadBack));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EmptyModeListTest,
    ::testing::Values(EmptyListCase{"NoRecords", 0, false, false}, EmptyListCase{"ZeroCountWithList", 0, true, false},
                      EmptyListCase{"NegativeCountWithList", -3, true, false},
                      EmptyListCase{"CountWithoutList", 4, false, false}, EmptyListCase{"ReadBackEmpty", 0, true, true},
                      EmptyListCase{"ReadBackWithoutList", 1, false, true}),
    [](const ::testing::TestParamInfo<EmptyListCase> &info) { return std::string(info.param.name); });

TEST_F(SwitchModeTest, SwitchChangesNoManagerData)
{
    // Added behind the manager's back after the enumeration, for the very mode requested. The
    // override count staying 0 shows that a switch does not refresh the manager's list; a new
    // enumeration is needed for that.
    display().overrides.push_back(fakeOverride(1600, 1200, 60));
    EXPECT_TRUE(manager->switchDisplayMode(0, 1600, 1200, 60));
    EXPECT_EQ(manager->displayCount(), 1u);
    EXPECT_EQ(manager->overrideCount(0), 0);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverrideList_Get"), 0);
}

} // namespace
