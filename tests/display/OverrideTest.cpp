/* SPDX-License-Identifier: MIT */
/* Writing overrides: the records written, the room rule and the re-read
 * of each written display's list. */
#include "ManagerTestSupport.h"
#include "VrelRecords.h"

namespace {

// Gives the raw bytes of each override write in call order, one entry per display written, so
// tests can compare whole records and not just chosen fields.
std::vector<std::vector<uint8_t>> writtenRecords(const FakeDisplayLibrary &fake)
{
    std::vector<std::vector<uint8_t>> records;
    for (const FakeCall &call : fake.callsOf("Vrel_Display_ModeTimingOverride_Set"))
        records.push_back(call.bytes);
    return records;
}

/* Adapter 2 with displays 0 and 3, each with one override. */
class OverrideTest : public ManagerTest {
protected:
    // The driver's display indexes 0 and 3 differ from the manager's positions 0 and 1, and the
    // adapter's index is 2, so a mix-up between the two numberings shows in the logged arguments.
    void SetUp() override
    {
        FakeAdapter &adapter = fake.addAdapter(2, "Quen Vistra 8", "\\\\.\\DISPLAY1");
        fake.addDisplay(adapter, 0, "Arvel Panel 24").overrides = {fakeOverride(800, 600, 60)};
        fake.addDisplay(adapter, 3, "Arvel Panel 27").overrides = {fakeOverride(800, 600, 60)};
        // Enumerating reads both displays' lists and then clears the log, so the calls a test
        // finds there come from its own writes.
        ASSERT_EQ(openAndEnumerate(), 2);
    }
};

// The timing standard a caller asks for, and the one that must stand in the record.
struct StandardCase {
    int32_t requested;
    int32_t written;
};

class StandardOverrideTest : public OverrideTest, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardOverrideTest, WritesTheRecordToEveryDisplay)
{
    // The return value counts the displays whose write succeeded.
    EXPECT_EQ(manager->addStandardOverride(1600, 1200, 75, GetParam().requested), 2);

    const std::vector<uint8_t> expected = bytesOfRecord(standardOverrideRecord(GetParam().written, 1600, 1200, 75));
    EXPECT_EQ(writtenRecords(fake), (std::vector<std::vector<uint8_t>>{expected, expected}));
    const std::vector<FakeCall> sets = fake.callsOf("Vrel_Display_ModeTimingOverride_Set");
    // Asserted, not expected, because the lines below index both calls.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].args[0], 2);
    EXPECT_EQ(sets[0].args[1], 0);
    EXPECT_EQ(sets[0].args[3], 1);
    EXPECT_EQ(sets[1].args[0], 2);
    // The driver's own display index, 3, and not the manager's position 1.
    EXPECT_EQ(sets[1].args[1], 3);
    EXPECT_EQ(sets[1].args[3], 1);
}

// Codes 1, 2 and 4 are written as asked and the other codes here become 2. That includes 8, the
// code of a detailed record, which this call has no detailed timing to fill.
INSTANTIATE_TEST_SUITE_P(Codes, StandardOverrideTest,
                         ::testing::Values(StandardCase{0, 2}, StandardCase{2, 2}, StandardCase{8, 2},
                                           StandardCase{16, 2}, StandardCase{3, 2}, StandardCase{-1, 2},
                                           StandardCase{1, 1}, StandardCase{4, 4}));

TEST_F(OverrideTest, EachWriteIsFollowedByAReadOfThatDisplaysList)
{
    EXPECT_EQ(manager->addStandardOverride(1600, 1200, 75, StandardCvt), 2);

    // Write and read alternate: the first display's list is read again before the second display
    // is written, not both lists at the end.
    const std::vector<std::string> expected = {
        "Vrel_Display_ModeTimingOverride_Set",
        "Vrel_Display_ModeTimingOverrideList_Get",
        "Vrel_Display_ModeTimingOverride_Set",
        "Vrel_Display_ModeTimingOverrideList_Get",
    };
    // Matching the names also proves there are two reads, which the indexing below depends on.
    ASSERT_EQ(fake.callNames(), expected) << fake.describeLog();
    const std::vector<FakeCall> reads = fake.callsOf("Vrel_Display_ModeTimingOverrideList_Get");
    EXPECT_EQ(reads[0].args[0], 2);
    EXPECT_EQ(reads[0].args[1], 0);
    EXPECT_EQ(reads[0].args[2], 10);
    EXPECT_EQ(reads[1].args[1], 3);

    /* The manager's lists now show the driver's. */
    for (int i = 0; i < 2; ++i) {
        // One override from SetUp and the one just written. The new one stands after the old, at
        // index 1.
        EXPECT_EQ(manager->overrideCount(i), 2);
        EXPECT_EQ(manager->getOverrideText(i, 1), "1600x1200@75 Hz");
    }
}

TEST_F(OverrideTest, OneFailedWriteOfTwoCountsOneAndRereadsBoth)
{
    // The results are handed out call by call: the first display's write succeeds with 0, the
    // second's fails with 9.
    fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", {0, 9});
    EXPECT_EQ(manager->addStandardOverride(1600, 1200, 75, StandardGtf), 1);
    // A failed write is followed by a read as well, so the manager shows what the driver holds and
    // not what was attempted.
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverrideList_Get"), 2);
    EXPECT_EQ(manager->overrideCount(0), 2);
    // The refused write left only the override from SetUp.
    EXPECT_EQ(manager->overrideCount(1), 1);
}

TEST_F(OverrideTest, FailedRereadLeavesNoOverrides)
{
    // Here both writes succeed and the read after the second one fails.
    fake.scriptResults("Vrel_Display_ModeTimingOverrideList_Get", {0, 5});
    // The count follows the writes, so a failed read afterwards does not lower it.
    EXPECT_EQ(manager->addStandardOverride(1600, 1200, 75, StandardGtf), 2);
    EXPECT_EQ(manager->overrideCount(0), 2);
    // The old list is dropped, not kept: after the write it would no longer match the driver's.
    EXPECT_EQ(manager->overrideCount(1), 0);
    // The failed read was the last driver call, and its code is the one kept.
    EXPECT_EQ(manager->lastResultCode(), 5);
}

TEST_F(OverrideTest, DeletionRecordRemovesTheOverride)
{
    // Removal goes through the same write call. The record names the mode SetUp gave both
    // displays, so each has one override to lose.
    EXPECT_EQ(manager->setOverrideOnAllDisplays(standardOverrideRecord(StandardRemove, 800, 600, 60)), 2);
    EXPECT_EQ(manager->overrideCount(0), 0);
    EXPECT_EQ(manager->overrideCount(1), 0);
}

TEST_F(ManagerTest, NoDisplaysMeansNoWrite)
{
    fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
    // An adapter without displays counts for nothing; the number returned is of displays.
    ASSERT_EQ(openAndEnumerate(), 0);
    EXPECT_EQ(manager->setOverrideOnAllDisplays(standardOverrideRecord(StandardGtf, 1600, 1200, 60)), 0);
    EXPECT_EQ(manager->setOverrideOnAllDisplays(standardOverrideRecord(StandardRemove, 1600, 1200, 60)), 0);
    EXPECT_EQ(manager->addStandardOverride(1600, 1200, 60, StandardGtf), 0);
    VideoTiming timing;
    // These totals and this clock make a valid 60 Hz timing, 148500 / (2200 x 1125) x 1000, so the
    // 0 below comes from the missing displays and not from a rejected timing.
    timing.hTotal = 2200;
    timing.vTotal = 1125;
    timing.pixelClock = 148500;
    EXPECT_EQ(manager->addDetailedOverride(timing), 0);
    // Neither a write nor a read was made.
    EXPECT_TRUE(fake.calls().empty()) << fake.describeLog();
}

struct RoomCase {
    const char *name;
    int32_t timingStandard;
    // How many overrides each display starts with; the position in the vector is the display's
    // index.
    std::vector<int> overridesHeld;
    // The indexes of the displays that must be written, in order.
    std::vector<int32_t> displaysWritten;
};

class RoomRuleTest : public ManagerTest, public ::testing::WithParamInterface<RoomCase> {};

/* An addition needs room for one more plus a spare; a deletion frees room,
 * so it reaches every display, full ones included. */
TEST_P(RoomRuleTest, WritesOnlyWhereThereIsRoom)
{
    const RoomCase &c = GetParam();
    FakeAdapter &adapter = fake.addAdapter(1, "Quen Vistra 8", "\\\\.\\DISPLAY1");
    for (std::size_t i = 0; i < c.overridesHeld.size(); ++i) {
        FakeDisplay &display = fake.addDisplay(adapter, int32_t(i), "Arvel Panel 24");
        // The mode the record under test names, so that a removal finds it on every display.
        display.overrides.push_back(fakeOverride(1024, 768, 60));
        // Starts at 1 because one override is already in place. The widths from 641 up keep the
        // others distinct from it and from each other.
        for (int k = 1; k < c.overridesHeld[i]; ++k)
            display.overrides.push_back(fakeOverride(640 + k, 480, 60));
    }
    ASSERT_EQ(openAndEnumerate(), int32_t(c.overridesHeld.size()));

    // Skipped displays are left out of the count, and it is 0 when none has room.
    EXPECT_EQ(manager->setOverrideOnAllDisplays(standardOverrideRecord(c.timingStandard, 1024, 768, 60)),
              int32_t(c.displaysWritten.size()));

    std::vector<int32_t> written;
    for (const FakeCall &call : fake.callsOf("Vrel_Display_ModeTimingOverride_Set"))
        written.push_back(int32_t(call.args[1]));
    EXPECT_EQ(written, c.displaysWritten);
    std::vector<int32_t> reread;
    for (const FakeCall &call : fake.callsOf("Vrel_Display_ModeTimingOverrideList_Get"))
        reread.push_back(int32_t(call.args[1]));
    EXPECT_EQ(reread, c.displaysWritten) << "skipped displays are not read again";
}

// Eight held is the last count that takes an addition: with the new one and a spare it makes ten.
// Nine would need eleven, so nine and ten are skipped, for a detailed record as for a standard
// one.
INSTANTIATE_TEST_SUITE_P(Lists, RoomRuleTest,
                         ::testing::Values(RoomCase{"AdditionSkipsNineAndTen", StandardGtf, {8, 9, 10}, {0}},
                                           RoomCase{"AdditionReachesRoomyDisplays", StandardDmt, {1, 7, 8}, {0, 1, 2}},
                                           RoomCase{"DetailedAdditionSkipsNine", StandardDetailed, {9, 2}, {1}},
                                           RoomCase{"AdditionWithNoRoomAnywhere", StandardCvt, {9, 10}, {}},
                                           RoomCase{
                                               "DeletionReachesFullDisplays", StandardRemove, {8, 9, 10}, {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<RoomCase> &info) { return std::string(info.param.name); });

TEST_F(ManagerTest, SkippedDisplayKeepsItsList)
{
    FakeAdapter &adapter = fake.addAdapter(1, "Quen Vistra 8", "\\\\.\\DISPLAY1");
    FakeDisplay &display = fake.addDisplay(adapter, 0, "Arvel Panel 24");
    // Nine overrides, 640 to 648 pixels wide, are one too many for an addition.
    for (int k = 0; k < 9; ++k)
        display.overrides.push_back(fakeOverride(640 + k, 480, 60));
    ASSERT_EQ(openAndEnumerate(), 1);
    // Empties the driver's list behind the manager's back. Had the skipped display been read
    // again, its count would fall to 0 instead of staying at 9.
    fake.model.adapters[0].displays[0].overrides.clear();

    EXPECT_EQ(manager->addStandardOverride(1024, 768, 60, StandardGtf), 0);
    EXPECT_EQ(manager->overrideCount(0), 9);
    // The ninth override, 640 + 8 pixels wide, from the list read at enumeration.
    EXPECT_EQ(manager->getOverrideText(0, 8), "648x480@60 Hz");
}

struct DetailedCase {
    const char *name;
    VideoTiming timing;
    int32_t refreshRate;
    // In steps of 10 kHz, where the timing's own clock is in kHz: 148500 is written as 14850.
    uint16_t pixelClock;
    uint16_t timingFlags;
};

// Takes totals and sync starts, not porches: for 1080p the sync starts at 2008, which is 1920 plus
// a front porch of 88. The first eight arguments share a type, so a swapped pair compiles without
// complaint.
VideoTiming makeTiming(int16_t hTotal, int16_t hDisplay, int16_t hSyncStart, int16_t hSyncWidth, int16_t vTotal,
                       int16_t vDisplay, int16_t vSyncStart, int16_t vSyncWidth, uint32_t pixelClock, bool interlaced)
{
    VideoTiming timing;
    timing.hTotal = hTotal;
    timing.hDisplay = hDisplay;
    timing.hSyncStart = hSyncStart;
    timing.hSyncWidth = hSyncWidth;
    timing.vTotal = vTotal;
    timing.vDisplay = vDisplay;
    timing.vSyncStart = vSyncStart;
    timing.vSyncWidth = vSyncWidth;
    timing.pixelClock = pixelClock;
    timing.interlaced = interlaced;
    return timing;
}

class DetailedOverrideTest : public OverrideTest, public ::testing::WithParamInterface<DetailedCase> {};

TEST_P(DetailedOverrideTest, WritesTheExactRecord)
{
    const DetailedCase &c = GetParam();
    EXPECT_EQ(manager->addDetailedOverride(c.timing), 2);

    // Starts from zeros, so a stray value in a field not set below fails the byte comparison.
    ModeTimingRecord expected{};
    expected.timingStandard = 8;
    expected.refreshRate = c.refreshRate;
    // The record's size comes from the timing's active pixels and lines, not from its totals.
    expected.width = c.timing.hDisplay;
    expected.height = c.timing.vDisplay;
    DetailedTimingRecord &detailed = expected.detailedTiming;
    detailed.size = 36;
    detailed.timingFlags = c.timingFlags;
    detailed.hTotal = c.timing.hTotal;
    detailed.hDisplay = c.timing.hDisplay;
    detailed.hSyncStart = c.timing.hSyncStart;
    detailed.hSyncWidth = c.timing.hSyncWidth;
    detailed.vTotal = c.timing.vTotal;
    detailed.vDisplay = c.timing.vDisplay;
    detailed.vSyncStart = c.timing.vSyncStart;
    detailed.vSyncWidth = c.timing.vSyncWidth;
    detailed.pixelClock = c.pixelClock;
    const std::vector<uint8_t> bytes = bytesOfRecord(expected);
    EXPECT_EQ(writtenRecords(fake), (std::vector<std::vector<uint8_t>>{bytes, bytes}));
}

// The rate is clock / (hTotal x vTotal) x 1000, rounded to the nearest whole: 25175 / 420000 gives
// 59.94 and so 60. The clock is divided by 10 and rounded half up, so 25175 becomes 2518 but 25174
// becomes 2517. In the last row 655354 becomes 65535, the most 16 bits hold. Negative fields pass
// through unchanged as long as the totals are positive.
INSTANTIATE_TEST_SUITE_P(
    Timings, DetailedOverrideTest,
    ::testing::Values(
        DetailedCase{"Hd60", makeTiming(2200, 1920, 2008, 44, 1125, 1080, 1084, 5, 148500, false), 60, 14850, 16},
        DetailedCase{"Vga60", makeTiming(800, 640, 656, 96, 525, 480, 490, 2, 25175, false), 60, 2518, 16},
        /* The quotient is rounded to single precision before the
         * multiplication: 125, where plain double arithmetic gives 126. */
        DetailedCase{"SinglePrecisionQuotient", makeTiming(800, 640, 656, 96, 525, 480, 490, 2, 52710, false), 125,
                     5271, 16},
        DetailedCase{"Interlaced", makeTiming(2200, 1920, 2008, 44, 1125, 1080, 1084, 5, 74250, true), 30, 7425, 2},
        DetailedCase{"NegativeFieldsKeepTheirSign", makeTiming(800, -640, -656, -96, 525, -480, -490, -2, 25175, false),
                     60, 2518, 16},
        DetailedCase{"ClockRoundsHalfUp", makeTiming(800, 640, 656, 96, 525, 480, 490, 2, 25174, false), 60, 2517, 16},
        DetailedCase{"LargestClock", makeTiming(32767, 640, 656, 96, 32767, 480, 490, 2, 655354, false), 1, 65535, 16}),
    [](const ::testing::TestParamInfo<DetailedCase> &info) { return std::string(info.param.name); });

/* The plain double computation really differs for the 125 Hz row, so the
 * row above shows the rounding order, not a coincidence. */
TEST(DetailedRefreshRate, SinglePrecisionStepChangesTheResult)
{
    // 52710 / 420000 is 0.1255, which gives 125.5 and, with the half added, 126. As a float the
    // quotient falls just short of 0.1255, so the sum stays below 126 and is cut to 125.
    EXPECT_EQ(int32_t(52710.0 / (800.0 * 525.0) * 1000.0 + 0.5), 126);
    EXPECT_EQ(detailedRefreshRate(52710, 800 * 525), 125);
}

struct RejectedCase {
    const char *name;
    VideoTiming timing;
};

class RejectedDetailedOverrideTest : public OverrideTest, public ::testing::WithParamInterface<RejectedCase> {};

/* A timing the record cannot carry faithfully is written nowhere. */
TEST_P(RejectedDetailedOverrideTest, WritesNothing)
{
    EXPECT_EQ(manager->addDetailedOverride(GetParam().timing), 0);
    // The timing is checked before the first driver call, so no display is written and none is
    // read, though both have room.
    EXPECT_TRUE(fake.calls().empty()) << fake.describeLog();
}

// A zero total would leave nothing to divide by, and -800 x 525 is a negative frame. 655355 rounds
// to 65536, one past 16 bits, where 655354 above still fits. UINT32_MAX guards the rounding
// itself: adding 5 in 32 bits would wrap round to 4 and pass as a tiny clock.
INSTANTIATE_TEST_SUITE_P(
    Timings, RejectedDetailedOverrideTest,
    ::testing::Values(
        RejectedCase{"ZeroHorizontalTotal", makeTiming(0, 640, 656, 96, 525, 480, 490, 2, 25175, false)},
        RejectedCase{"ZeroVerticalTotal", makeTiming(800, 640, 656, 96, 0, 480, 490, 2, 25175, false)},
        RejectedCase{"NegativeProduct", makeTiming(-800, 640, 656, 96, 525, 480, 490, 2, 25175, false)},
        RejectedCase{"ClockAboveSixteenBits", makeTiming(2200, 1920, 2008, 44, 1125, 1080, 1084, 5, 655355, false)},
        RejectedCase{"LargestDialogClock", makeTiming(2200, 1920, 2008, 44, 1125, 1080, 1084, 5, 1000000, false)},
        RejectedCase{"LargestClock", makeTiming(2200, 1920, 2008, 44, 1125, 1080, 1084, 5, UINT32_MAX, false)}),
    [](const ::testing::TestParamInfo<RejectedCase> &info) { return std::string(info.param.name); });

} // namespace
