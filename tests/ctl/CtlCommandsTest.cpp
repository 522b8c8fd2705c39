/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's writing commands on the fake display library: the exact
 * records they hand the driver, the per-display report, and the switch
 * back after any answer but yes.
 */
#include "CtlCommands.h"
#include "ExitCodes.h"
#include "FakeDisplayLibrary.h"
#include "StartupChecks.h"
#include "VrelRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

ModeTimingRecord writtenRecord(const FakeCall &call)
{
    ModeTimingRecord record{};
    EXPECT_EQ(call.bytes.size(), sizeof record);
    std::memcpy(&record, call.bytes.data(), std::min(call.bytes.size(), sizeof record));
    return record;
}

/* Two displays of one workstation adapter; the second already full. */
class CtlOnFake : public testing::Test {
protected:
    void SetUp() override
    {
        FakeAdapter &first = fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
        fake.addDisplay(first, 0, "Arvel Panel 24").modes = {fakeMode(1920, 1080, 60.0f), fakeMode(1280, 1024, 60.0f)};
        FakeAdapter &second = fake.addAdapter(1, "Quen Vistra 8", "\\\\.\\DISPLAY2");
        FakeDisplay &full = fake.addDisplay(second, 1, "Arvel Panel 19");
        full.modes = {fakeMode(1280, 1024, 60.0f)};
        for (int i = 0; i < 9; ++i)
            full.overrides.push_back(fakeOverride(800 + i, 600, 60));
        ASSERT_EQ(runStartupChecks(manager), StartupRefusal::None);
        fake.clearLog();
    }

    std::vector<ModeTimingRecord> written() const
    {
        std::vector<ModeTimingRecord> records;
        for (const FakeCall &call : fake.callsOf("Vrel_Display_ModeTimingOverride_Set"))
            records.push_back(writtenRecord(call));
        return records;
    }

    FakeDisplayLibrary fake;
    TarnixDisplayModeManager manager;
    std::ostringstream out;
    std::ostringstream err;
    CtlCommands commands{manager, out, err};
};

TEST_F(CtlOnFake, AddWritesTheDialogsRecordWhereThereIsRoom)
{
    EXPECT_EQ(commands.addStandard({1600, 900, 60}, StandardCvt), ExitSuccess);
    ASSERT_EQ(written().size(), 1u);
    const ModeTimingRecord record = written()[0];
    EXPECT_EQ(record.timingStandard, StandardCvt);
    EXPECT_EQ(record.possibleStandards, 0);
    EXPECT_EQ(record.width, 1600);
    EXPECT_EQ(record.height, 900);
    EXPECT_EQ(record.refreshRate, 60);
    EXPECT_EQ(record.detailedTiming.size, kDetailedTimingSize);
    EXPECT_EQ(out.str(), "DISPLAY1: written\nDISPLAY2: skipped, no room for another override\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(CtlOnFake, AddRefusedEverywhereFailsWithTheDialogsMessage)
{
    fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", {-3});
    EXPECT_EQ(commands.addStandard({1600, 900, 60}, StandardGtf), ExitCommandFailed);
    EXPECT_EQ(out.str(), "DISPLAY1: refused by the driver\nDISPLAY2: skipped, no room for another override\n");
    EXPECT_EQ(err.str(), "Could not add video mode!\n");
}

TEST_F(CtlOnFake, AddDetailedWritesTheComputedRecord)
{
    VideoTiming timing;
    timing.hTotal = 800;
    timing.hDisplay = 640;
    timing.hSyncStart = 656;
    timing.hSyncWidth = 96;
    timing.vTotal = 525;
    timing.vDisplay = 480;
    timing.vSyncStart = 490;
    timing.vSyncWidth = 2;
    timing.pixelClock = 52710;
    timing.interlaced = true;
    EXPECT_EQ(commands.addDetailed(timing), ExitSuccess);
    ASSERT_EQ(written().size(), 1u);
    const ModeTimingRecord record = written()[0];
    EXPECT_EQ(record.timingStandard, StandardDetailed);
    EXPECT_EQ(record.refreshRate, 125);
    EXPECT_EQ(record.detailedTiming.pixelClock, 5271);
    EXPECT_EQ(record.detailedTiming.timingFlags, TimingFlagInterlaced);
    EXPECT_EQ(record.detailedTiming.hSyncWidth, 96);
}

TEST_F(CtlOnFake, RemoveReachesFullDisplaysToo)
{
    EXPECT_EQ(commands.remove({800, 600, 60}), ExitSuccess);
    const std::vector<ModeTimingRecord> records = written();
    ASSERT_EQ(records.size(), 2u);
    for (const ModeTimingRecord &record : records) {
        const ModeTimingRecord expected = removalRecord(800, 600, 60);
        EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
    }
    // The first display holds no such override, and its driver says so.
    EXPECT_EQ(out.str(), "DISPLAY1: refused by the driver\nDISPLAY2: written\n");
}

struct AnswerCase {
    const char *name;
    ConsolePlatform::LineWait wait;
    const char *line;
    int exitCode;
    int modeWrites; /* 1: kept; 2: switched back */
};

class CtlApplyOnFake : public CtlOnFake, public testing::WithParamInterface<AnswerCase> {};

TEST_P(CtlApplyOnFake, SwitchesBackOnAnyAnswerButYes)
{
    const AnswerCase &c = GetParam();
    const AnswerReader reader = [&c](std::string &line) {
        line = c.line;
        return c.wait;
    };
    EXPECT_EQ(commands.apply("DISPLAY1", {1280, 1024, 60}, reader), c.exitCode);
    const std::vector<FakeCall> writes = fake.callsOf("Vrel_Display_Modes_Set");
    ASSERT_EQ(int(writes.size()), c.modeWrites);
    EXPECT_EQ(out.str().rfind("Keep this mode? [y/N] ", 0), 0u) << out.str();
    ModeRecord last{};
    std::memcpy(&last, writes.back().bytes.data(), sizeof last);
    EXPECT_EQ(last.width, c.modeWrites == 1 ? 1280 : 1920);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CtlApplyOnFake,
    testing::Values(AnswerCase{"Yes", ConsolePlatform::LineWait::Line, " YES ", ExitSuccess, 1},
                    AnswerCase{"No", ConsolePlatform::LineWait::Line, "no", ExitModeNotKept, 2},
                    AnswerCase{"Empty", ConsolePlatform::LineWait::Line, "", ExitModeNotKept, 2},
                    AnswerCase{"EndOfInput", ConsolePlatform::LineWait::EndOfInput, "", ExitModeNotKept, 2},
                    AnswerCase{"TimedOut", ConsolePlatform::LineWait::TimedOut, "y", ExitModeNotKept, 2}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST_F(CtlOnFake, ImportWritesOnlyWhatIsLackingByItsCodeOrTiming)
{
    const std::string path = testing::TempDir() + "ctl-import.json";
    std::ofstream(path) << R"({"format": "drellikctl-overrides", "version": 1, "displays": [
        {"name": "DISPLAY9", "overrides": [
          {"width": 800, "height": 600, "refreshRate": 60, "standard": "gtf"},
          {"width": 640, "height": 480, "refreshRate": 60, "standard": "detailed",
           "timing": {"hTotal": 800, "hDisplay": 640, "hSyncStart": 656, "hSyncWidth": 96, "vTotal": 525,
                      "vDisplay": 480, "vSyncStart": 490, "vSyncWidth": 2, "pixelClockKHz": 25180,
                      "interlaced": false}}]}]})";
    EXPECT_EQ(commands.importFrom(path, false), ExitSuccess) << err.str();
    // 800x600 GTF is lacking on DISPLAY1 only, and the full display is skipped.
    const std::vector<ModeTimingRecord> records = written();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].timingStandard, StandardGtf);
    EXPECT_EQ(records[0].width, 800);
    EXPECT_EQ(records[1].timingStandard, StandardDetailed);
    EXPECT_EQ(records[1].detailedTiming.pixelClock, 2518);
    EXPECT_EQ(records[1].detailedTiming.timingFlags, TimingFlagProgressive);
    EXPECT_EQ(records[1].refreshRate, 60);
}

TEST_F(CtlOnFake, RefusedImportWritesNothing)
{
    const std::string path = testing::TempDir() + "ctl-bad-import.json";
    std::ofstream(path) << R"({"format": "drellikctl-overrides", "version": 1, "displays": [
        {"name": "DISPLAY1", "overrides": [
          {"width": 800, "height": 600, "refreshRate": 60, "standard": "gtf"},
          {"width": 800, "height": 600, "refreshRate": 600, "standard": "gtf"}]}]})";
    EXPECT_EQ(commands.importFrom(path, false), ExitBadFile);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
    EXPECT_EQ(err.str(), path + ": /displays/0/overrides/1/refreshRate: is out of range (0 to 120)\n");
}

} // namespace
