/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's writing commands on the fake display library: the exact
 * records they hand the driver, the per-display report, and the switch
 * back after any answer but yes.
 */
#include "CtlCommands.h"
#include "CtlProgram.h"
#include "EdidBuilder.h"
#include "TestMonitors.h"
#include "ExitCodes.h"
#include "FakeDisplayLibrary.h"
#include "FakeLockPlatform.h"
#include "InputRanges.h"
#include "JsonMembers.h"
#include "OverrideCommands.h"
#include "OverrideFile.h"
#include "StartupChecks.h"
#include "TimingCommands.h"
#include "VrelRecords.h"
#include "timing/Modeline.h"
#include "timing/TimingStandard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#ifndef _WIN32
#include "DeviceNode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#else
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#endif

namespace {

/* A monitor that takes whatever these tests write, so that only the tests
 * about monitors meet a monitor's limits or the note that none is known. */
DisplayMonitor monitorTakingAnything()
{
    // These are the widest limits an EDID range descriptor can state: one byte plus an offset of
    // 255 gives 510 for either rate, and one byte of 10 MHz steps gives 2550 for the clock. A test
    // that wants a refusal for the monitor's sake must set another monitor source.
    EdidRange range;
    range.minVerticalHz = 1;
    range.maxVerticalHz = 510;
    range.minHorizontalKHz = 1;
    range.maxHorizontalKHz = 510;
    range.maxPixelClockMHz = 2550;
    range.cvt = true;
    // With true and EDID bytes the monitor counts as known. The other form used below, false with
    // no bytes and a reason, makes a monitor whose limits cannot be checked, and the reason then
    // turns up in the note on the error stream.
    return displayMonitorOf(true, EdidBuilder().range(range).bytes(), std::string());
}

// Turns the raw bytes the fake logged for one override write back into a record, so that tests can
// compare fields instead of offsets. The bytes are a copy taken from the log, so later writes do
// not change what it returns.
ModeTimingRecord writtenRecord(const FakeCall &call)
{
    ModeTimingRecord record{};
    EXPECT_EQ(call.bytes.size(), sizeof record);
    // A size mismatch has already failed the test through EXPECT, but the test goes on. The
    // smaller of the two sizes keeps the copy inside both buffers, and fields that were not logged
    // stay zero from the initialisation above.
    std::memcpy(&record, call.bytes.data(), std::min(call.bytes.size(), sizeof record));
    return record;
}

/* Two displays of one workstation adapter; the second already full. */
class CtlOnFake : public testing::Test {
protected:
    // Builds the state the expected outputs below rest on: DISPLAY1 holds no override and runs
    // 1920x1080@60, and DISPLAY2 holds nine and runs 1280x1024@60. Changing a mode, a name or the
    // number of overrides here changes the exact texts in most of the tests.
    void SetUp() override
    {
        FakeAdapter &first = fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
        // The mode it runs first, then every mode it takes, that one among them.
        fake.addDisplay(first, 0, "Arvel Panel 24").modes = {fakeMode(1920, 1080, 60.0f), fakeMode(1920, 1080, 60.0f),
                                                             fakeMode(1280, 1024, 60.0f)};
        FakeAdapter &second = fake.addAdapter(1, "Quen Vistra 8", "\\\\.\\DISPLAY2");
        FakeDisplay &full = fake.addDisplay(second, 1, "Arvel Panel 19");
        full.modes = {fakeMode(1280, 1024, 60.0f)};
        // The nine overrides are 800x600 to 808x600, all at 60 Hz, and the commands report them as
        // gtf. Nine is the point at which they answer "no room for another override", so removing
        // one of them is enough to let a write through.
        for (int i = 0; i < 9; ++i)
            full.overrides.push_back(fakeOverride(800 + i, 600, 60));
        // The manager has to pass its startup checks before a command can use it, and it reads the
        // displays then. The log is cleared afterwards so that counts and call lists in the tests
        // hold just what the command under test did.
        ASSERT_EQ(runStartupChecks(manager), StartupRefusal::None);
        fake.clearLog();
        // The monitor source belongs to this one CtlCommands object. A test that builds another
        // one on the same manager has to set the source again, as the from-EDID test does.
        commands.setMonitorSource([](const std::string &) { return monitorTakingAnything(); });
    }

    // Gives the override writes in the order the driver received them, over both displays. It
    // reads the call log and not the lists the displays hold, so it answers what was asked of the
    // driver; what came of it is seen in the fake's model.
    std::vector<ModeTimingRecord> written() const
    {
        std::vector<ModeTimingRecord> records;
        for (const FakeCall &call : fake.callsOf("Vrel_Display_ModeTimingOverride_Set"))
            records.push_back(writtenRecord(call));
        return records;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the fake library is there before the manager and outlives it, and commands,
    // which is handed the manager and both streams, is built last.
    FakeDisplayLibrary fake;
    TarnixDisplayModeManager manager;
    std::ostringstream out;
    std::ostringstream err;
    CtlCommands commands{manager, out, err};
};

// DISPLAY2 is full and is passed over without a call to the driver, so one record is written for
// two displays. One display written is enough for add to succeed; import answers ExitPartlyDone in
// the same situation.
TEST_F(CtlOnFake, AddWritesTheDialogsRecordWhereThereIsRoom)
{
    EXPECT_EQ(commands.addStandard({1600, 900, 60}, StandardCvt), ExitSuccess);
    ASSERT_EQ(written().size(), 1u);
    const ModeTimingRecord record = written()[0];
    EXPECT_EQ(record.timingStandard, StandardCvt);
    // A standard override names its one standard in timingStandard and leaves possibleStandards at
    // zero. The size of the embedded detailed timing is filled in all the same, although the rest
    // of the timing is the driver's to compute.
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
    // One code is enough: DISPLAY2 has no room and is never asked, so the refusal meets the write
    // to DISPLAY1. With one display refused and the other skipped nothing was written, and that
    // makes the whole command fail.
    fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", {-3});
    EXPECT_EQ(commands.addStandard({1600, 900, 60}, StandardGtf), ExitCommandFailed);
    EXPECT_EQ(out.str(), "DISPLAY1: refused by the driver\nDISPLAY2: skipped, no room for another override\n");
    EXPECT_EQ(err.str(), "Could not add video mode!\n");
}

// The rate is derived from the timing: 52710 kHz over 800 x 525 pixels is 125.5 Hz, and the record
// takes 125. Elsewhere 59.96 Hz becomes 60, so the rate is rounded to the nearest whole hertz and
// this exact half goes down. The interlaced flag does not double it.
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
    EXPECT_EQ(commands.addDetailed(timingOf(timing)), ExitSuccess);
    ASSERT_EQ(written().size(), 1u);
    const ModeTimingRecord record = written()[0];
    EXPECT_EQ(record.timingStandard, StandardDetailed);
    EXPECT_EQ(record.refreshRate, 125);
    // The record counts the clock in steps of 10 kHz, so 52710 kHz is stored as 5271.
    EXPECT_EQ(record.detailedTiming.pixelClock, 5271);
    EXPECT_EQ(record.detailedTiming.timingFlags, TimingFlagInterlaced);
    EXPECT_EQ(record.detailedTiming.hSyncWidth, 96);
}

// Of the modes set up, 800x600@60 is held by DISPLAY2 alone. The command looks through the lists
// first and writes a removal just where the mode is found, so DISPLAY1 is reported as not held and
// gets no call.
TEST_F(CtlOnFake, RemoveWritesToTheDisplaysThatHoldTheMode)
{
    EXPECT_EQ(commands.remove({800, 600, 60}), ExitSuccess);
    const std::vector<ModeTimingRecord> records = written();
    ASSERT_EQ(records.size(), 1u);
    const ModeTimingRecord expected = removalRecord(800, 600, 60);
    // All bytes of the record are compared with what removalRecord builds, so a value left behind
    // in a field that a removal does not use fails here too.
    EXPECT_EQ(std::memcmp(&records[0], &expected, sizeof expected), 0);
    // The full display is reached too: a deletion frees room.
    EXPECT_EQ(out.str(), "DISPLAY1: not held\nDISPLAY2: removed\n");
}

// A mode that no display holds gets one line for the mode instead of one per display. It goes to
// standard output, the error stream stays empty, and the exit code of its own lets a script tell
// this from a refusal by the driver.
TEST_F(CtlOnFake, RemoveOfAModeNoDisplayHoldsWritesNothing)
{
    EXPECT_EQ(commands.remove({1600, 900, 60}), ExitNotHeld);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
    EXPECT_EQ(out.str(), "1600x900@60: held by no display\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(CtlOnFake, RemoveRefusedByEveryHolderFails)
{
    // DISPLAY2 is the one holder of 800x600@60, so it is the one display asked and the one code is
    // used on it. When every holder refuses, the command fails even though DISPLAY1 had nothing to
    // remove.
    fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", {-3});
    EXPECT_EQ(commands.remove({800, 600, 60}), ExitCommandFailed);
    EXPECT_EQ(out.str(), "DISPLAY1: not held\nDISPLAY2: refused by the driver\n");
    EXPECT_EQ(err.str(), "Could not delete video mode!\n");
}

// The number of SIGINT. A command that was interrupted ends with 128 plus the signal's number,
// here 130.
constexpr int kSigInt = 2;

// One way the question "Keep this mode?" can end, with what must follow. The outcome of the wait
// and the text read are separate fields, because text may be present even when the wait did not
// end in a full line.
struct AnswerCase {
    const char *name;
    ConsolePlatform::LineWait wait;
    const char *line;
    int interruptSignal; /* what the interrupt check reports once the reader returns */
    int exitCode;
    int modeWrites; /* 1: kept; 2: switched back */
    // This text is searched for anywhere in the output, so a row may give just a part of the line,
    // or two lines that must follow one another.
    const char *lastLine;
};

class CtlApplyOnFake : public CtlOnFake, public testing::WithParamInterface<AnswerCase> {};

// Apply switches first, asks afterwards and switches back unless the answer is yes. A kept mode
// therefore shows as one mode write and any other ending as two, the second being the mode the
// display ran before.
TEST_P(CtlApplyOnFake, SwitchesBackOnAnyAnswerButYes)
{
    const AnswerCase &c = GetParam();
    bool answered = false;
    // The status stays 0 until the reader has returned. If it reported the signal from the start,
    // apply would end before the first switch, which is another case with a test of its own below.
    commands.setInterruptStatus([&] { return answered && c.interruptSignal ? 128 + c.interruptSignal : 0; });
    // The reader answers at once, so no test waits the 15 seconds; that number shows up in the
    // question's text. Setting answered here is what makes the interrupt appear to arrive while
    // the question is open.
    const AnswerReader reader = [&](std::string &line) {
        line = c.line;
        answered = true;
        return c.wait;
    };
    EXPECT_EQ(commands.apply("DISPLAY1", {1280, 1024, 60}, reader, 15), c.exitCode);
    const std::vector<FakeCall> writes = fake.callsOf("Vrel_Display_Modes_Set");
    // This has to stop the test when it fails, because writes.back() below needs at least one call
    // in the list.
    ASSERT_EQ(int(writes.size()), c.modeWrites);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // checks that the output begins with the question. The same idiom is used for prefixes
    // throughout the tests.
    EXPECT_EQ(out.str().rfind("Keep 1280x1024@60 on DISPLAY1? Switching back to 1920x1080@60 in 15 s [y/N] ", 0), 0u)
        << out.str();
    EXPECT_NE(out.str().find(c.lastLine), std::string::npos) << out.str();
    ModeRecord last{};
    std::memcpy(&last, writes.back().bytes.data(), sizeof last);
    EXPECT_EQ(last.width, c.modeWrites == 1 ? 1280 : 1920);
}

using ConsolePlatform::LineWait;
// A yes counts with blanks around it and in capitals. In the row TimedOut the reader leaves a "y"
// behind, and the mode is still not kept: how the wait ended is decisive before the text is looked
// at. The interrupted rows end with 130 and still switch back first.
INSTANTIATE_TEST_SUITE_P(
    Answers, CtlApplyOnFake,
    testing::Values(AnswerCase{"Yes", LineWait::Line, " YES ", 0, ExitSuccess, 1, "DISPLAY1: kept 1280x1024@60\n"},
                    AnswerCase{"No", LineWait::Line, "no", 0, ExitModeNotKept, 2,
                               "DISPLAY1: not kept, switched back to 1920x1080@60\n"},
                    AnswerCase{"Empty", LineWait::Line, "", 0, ExitModeNotKept, 2, "switched back to 1920x1080@60"},
                    AnswerCase{"EndOfInput", LineWait::EndOfInput, "", 0, ExitModeNotKept, 2, "switched back"},
                    AnswerCase{"TimedOut", LineWait::TimedOut, "y", 0, ExitModeNotKept, 2, "No answer in time.\n"},
                    AnswerCase{"Interrupted", LineWait::Interrupted, "", kSigInt, 128 + kSigInt, 2,
                               "Interrupted.\nDISPLAY1: not kept, switched back to 1920x1080@60\n"},
                    // A yes typed as the interrupt came is not a confirmation.
                    AnswerCase{"YesThenInterrupted", LineWait::Line, "y", kSigInt, 128 + kSigInt, 2, "switched back"}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// The interrupt status is asked before the display is touched, so an early signal leaves nothing
// to undo. The result is 128 + 15 = 143, the number the status function gave, passed on unchanged.
TEST_F(CtlOnFake, ApplyInterruptedBeforeTheSwitchChangesNothing)
{
    commands.setInterruptStatus([] { return 128 + 15; });
    EXPECT_EQ(commands.apply("DISPLAY1", {1280, 1024, 60}, nullptr, 15), 128 + 15);
    EXPECT_EQ(fake.countOf("Vrel_Display_Modes_Set"), 0);
}

/* A display that runs 59.94 Hz when asked for 60, as some do. */
TEST_F(CtlOnFake, ApplyThatDoesNotVerifySwitchesBackBeforeItFails)
{
    // The hook lets the model carry out the switch and then alters the rate of the running mode.
    // The driver's answer is still the model's own, so apply can notice the difference only by
    // reading the mode back.
    fake.hooks.Vrel_Display_Modes_Set = [this](int32_t adapter, int32_t display, int32_t count, ModeRecord *list) {
        const int32_t code = fake.model.Vrel_Display_Modes_Set(adapter, display, count, list);
        FakeDisplay *shown = fake.model.findDisplay(adapter, display);
        // The width keeps the hook away from the switch back: 1920x1080@60 also runs at 60 Hz, and
        // bending that rate as well would turn this into a failed way back.
        if (shown->modes[0].refreshRate == 60.0f && shown->modes[0].width == 1280)
            shown->modes[0].refreshRate = 59.94f;
        return code;
    };
    // Records whether the question was put at all. A mode that does not read back as asked for is
    // undone without asking the user.
    bool asked = false;
    const AnswerReader reader = [&](std::string &) {
        asked = true;
        return LineWait::Line;
    };
    EXPECT_EQ(commands.apply("DISPLAY1", {1280, 1024, 60}, reader, 15), ExitCommandFailed);
    EXPECT_FALSE(asked);
    std::vector<std::pair<int32_t, float>> sequence;
    for (const FakeCall &call : fake.callsOf("Vrel_Display_Modes_Set")) {
        ModeRecord mode{};
        std::memcpy(&mode, call.bytes.data(), sizeof mode);
        sequence.emplace_back(mode.width, mode.refreshRate);
    }
    // The two writes in order: the mode asked for at the full 60 Hz, then the mode the display ran
    // before. The 59.94 Hz that the display really ran is never written.
    EXPECT_EQ(sequence, (std::vector<std::pair<int32_t, float>>{{1280, 60.0f}, {1920, 60.0f}}));
    EXPECT_EQ(out.str(), "DISPLAY1: ran 1280x1024@59.94 instead of 1280x1024@60, switched back to 1920x1080@60\n");
    EXPECT_EQ(err.str(), "Could not apply video mode!\n");
}

/* Something that takes no lock switched the display while the question
 * was open: the switch back would undo that, not the mode switched to. */
TEST_F(CtlOnFake, ApplyLeavesAModeSwitchedMeanwhile)
{
    // The reader stands in for the other program. It changes the running mode directly in the
    // model, past the library's entry points, so this switch is not in the call log and the count
    // below stays at apply's own single write.
    const AnswerReader switchedMeanwhile = [&](std::string &line) {
        fake.model.findDisplay(0, 0)->modes[0] = fakeMode(1600, 1200, 60.0f);
        line = "n";
        return LineWait::Line;
    };
    // Before it switches back, apply compares the running mode with the one it set. They differ
    // here, so it leaves the display alone; the user still said no, and the exit code is that of a
    // mode not kept.
    EXPECT_EQ(commands.apply("DISPLAY1", {1280, 1024, 60}, switchedMeanwhile, 15), ExitModeNotKept);
    EXPECT_EQ(fake.countOf("Vrel_Display_Modes_Set"), 1);
    EXPECT_EQ(fake.model.findDisplay(0, 0)->modes[0].width, 1600);
    const std::string said = out.str();
    const std::string ending = "DISPLAY1: not kept; it runs 1600x1200@60 now, not 1280x1024@60 as switched to, so it "
                               "was not switched back\n";
    // Compares the end of the output. The smaller of the two lengths keeps the start position
    // inside the string, so an output that is too short fails the comparison instead of throwing
    // out of substr.
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), ending.size())), ending) << said;
    EXPECT_EQ(err.str(), "");
}

/* How the fake driver takes a mode switch. */
enum class SwitchBehaviour {
    Runs,                /* runs what it is asked */
    Ignores,             /* takes the call and changes nothing */
    RefusesTheWayBack,   /* refuses the display's starting mode once it has left it */
    RunsNearRate,        /* runs 59.94 Hz when asked 60 for 1280x1024 */
    NearRateNoWayBack,   /* both */
};

// One kind of driver together with one request, and all that must be seen of them: the mode writes
// in order, the exit code and both streams. The error stream is compared whole, the output just at
// its end, since the question's text comes before it.
struct SwitchBackCase {
    const char *name;
    SwitchBehaviour behaviour;
    ModeText requested;
    float startingRate;               /* of 1920x1080, the mode DISPLAY1 runs */
    std::vector<std::string> written; /* the modes of every Vrel_Display_Modes_Set, in order */
    int exitCode;
    const char *out;                  /* how the output ends */
    const char *err;
};

// Puts a misbehaving driver behind the display library. The fake's model stays the truth about
// what the display runs, and the hook decides which requests reach it and what becomes of the rate
// afterwards.
class CtlSwitchBack : public CtlOnFake, public testing::WithParamInterface<SwitchBackCase> {
protected:
    // Installs the hook for one behaviour. It has to be called after the starting mode is set and
    // before apply, and it stays in place for the rest of the test.
    void driverBehaves(SwitchBehaviour behaviour)
    {
        fake.hooks.Vrel_Display_Modes_Set = [this, behaviour](int32_t adapter, int32_t display, int32_t count,
                                                              ModeRecord *list) {
            // A request 1920 wide is taken for the way back. That holds in the rows with a
            // refusing driver because they ask for 1280x1024; a refusing row that asked for
            // 1920x1080 itself would have its first switch refused.
            const bool wayBack = list[0].width == 1920;
            // Neither case touches the model. Ignoring answers 0, which claims success, and
            // refusing answers a failure code, so apply can tell the second from the answer but
            // the first only from the mode it reads back.
            if (behaviour == SwitchBehaviour::Ignores
                || (wayBack
                    && (behaviour == SwitchBehaviour::RefusesTheWayBack
                        || behaviour == SwitchBehaviour::NearRateNoWayBack)))
                return behaviour == SwitchBehaviour::Ignores ? 0 : kFakeFailure;
            const int32_t code = fake.model.Vrel_Display_Modes_Set(adapter, display, count, list);
            ModeRecord &runs = fake.model.findDisplay(adapter, display)->modes[0];
            // The rate is bent after the model has switched, and just for 1280x1024 at exactly 60
            // Hz, so the starting mode runs at its own rate when the driver goes back to it.
            if ((behaviour == SwitchBehaviour::RunsNearRate || behaviour == SwitchBehaviour::NearRateNoWayBack)
                && runs.width == 1280 && runs.refreshRate == 60.0f)
                runs.refreshRate = 59.94f;
            return code;
        };
    }

    std::vector<std::string> modesWritten() const
    {
        std::vector<std::string> modes;
        for (const FakeCall &call : fake.callsOf("Vrel_Display_Modes_Set")) {
            ModeRecord mode{};
            std::memcpy(&mode, call.bytes.data(), sizeof mode);
            modes.push_back(runningModeText({mode.width, mode.height, mode.refreshRate}));
        }
        return modes;
    }
};

/* Every switch back is read back; nothing is switched that need not be. */
TEST_P(CtlSwitchBack, ReportsWhatTheDisplayRuns)
{
    const SwitchBackCase &c = GetParam();
    // The first entry of a fake display's modes is the one it runs. Setting its rate in the model
    // changes the starting mode without a logged call, so the list of writes begins with apply's
    // own.
    fake.model.findDisplay(0, 0)->modes[0].refreshRate = c.startingRate;
    driverBehaves(c.behaviour);
    const AnswerReader no = [](std::string &line) {
        line = "n";
        return LineWait::Line;
    };
    EXPECT_EQ(commands.apply("DISPLAY1", c.requested, no, 15), c.exitCode) << out.str() << err.str();
    EXPECT_EQ(modesWritten(), c.written);
    const std::string said = out.str();
    const std::string ending = c.out;
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), ending.size())), ending) << said;
    EXPECT_EQ(err.str(), c.err);
}

// In NearRateNoWayBack, 1280x1024@60 is asked for, runs at 59.94 and fails the check; 1920x1080@60
// is then refused, so the result is ExitNotSwitchedBack and the error names the 59.94 Hz the
// display is left with. A failed way back outranks the failed switch, whose own message is not
// printed then.
INSTANTIATE_TEST_SUITE_P(
    Drivers, CtlSwitchBack,
    testing::Values(
        SwitchBackCase{"NotKept", SwitchBehaviour::Runs, {1280, 1024, 60}, 60.0f, {"1280x1024@60", "1920x1080@60"},
                       ExitModeNotKept, "DISPLAY1: not kept, switched back to 1920x1080@60\n", ""},
        SwitchBackCase{"WayBackRefused", SwitchBehaviour::RefusesTheWayBack, {1280, 1024, 60}, 60.0f,
                       {"1280x1024@60", "1920x1080@60"}, ExitNotSwitchedBack,
                       "Keep 1280x1024@60 on DISPLAY1? Switching back to 1920x1080@60 in 15 s [y/N] ",
                       "DISPLAY1: could not switch back to 1920x1080@60; it runs 1280x1024@60\n"
                       "Apply a mode the display can take.\n"},
        // The driver did not switch: there is nothing to undo.
        SwitchBackCase{"SwitchIgnored", SwitchBehaviour::Ignores, {1280, 1024, 60}, 60.0f, {"1280x1024@60"},
                       ExitCommandFailed, "DISPLAY1: the driver did not switch to 1280x1024@60; it still runs 1920x1080@60\n",
                       "Could not apply video mode!\n"},
        SwitchBackCase{"NearRate", SwitchBehaviour::RunsNearRate, {1280, 1024, 60}, 60.0f,
                       {"1280x1024@60", "1920x1080@60"}, ExitCommandFailed,
                       "DISPLAY1: ran 1280x1024@59.94 instead of 1280x1024@60, switched back to 1920x1080@60\n",
                       "Could not apply video mode!\n"},
        SwitchBackCase{"NearRateNoWayBack", SwitchBehaviour::NearRateNoWayBack, {1280, 1024, 60}, 60.0f,
                       {"1280x1024@60", "1920x1080@60"}, ExitNotSwitchedBack, "",
                       "DISPLAY1: could not switch back to 1920x1080@60; it runs 1280x1024@59.94\n"
                       "Apply a mode the display can take.\n"},
        // The starting rate is remembered and written back as the driver read it.
        SwitchBackCase{"VideoRateKept", SwitchBehaviour::Runs, {1280, 1024, 60}, 59.94f,
                       {"1280x1024@60", "1920x1080@59.94"}, ExitModeNotKept,
                       "DISPLAY1: not kept, switched back to 1920x1080@59.94\n", ""},
        // The running mode through the detour; not kept, it is where it was.
        SwitchBackCase{"RunningModeNotKept", SwitchBehaviour::Runs, {1920, 1080, 60}, 60.0f,
                       {"1280x1024@60", "1920x1080@60"}, ExitModeNotKept,
                       "DISPLAY1: not kept; it still runs 1920x1080@60\n", ""},
        SwitchBackCase{"AbsentMode", SwitchBehaviour::Runs, {1600, 900, 60}, 60.0f, {}, ExitModeAbsent, "",
                       "DISPLAY1 has no mode 1600x900@60: it neither holds an override of it nor lists it among its "
                       "modes. Nothing was switched.\n"}),
    [](const testing::TestParamInfo<SwitchBackCase> &info) { return std::string(info.param.name); });

// A name as a user might type it for a display, and whether it finds one. The expected text is
// looked for on the output when the display is found and on the error stream when it is not.
struct NameCase {
    const char *name;
    const char *typed;
    int exitCode;
    const char *said; /* on the output when found, on the error stream when not */
};

class CtlDisplayNames : public CtlOnFake, public testing::WithParamInterface<NameCase> {};

TEST_P(CtlDisplayNames, MatchExactlyInAnyCaseAndListTheNamesOtherwise)
{
    const NameCase &c = GetParam();
    // Without a reader apply asks nothing and keeps the mode, so a name that is found leads
    // straight to success. That makes the exit code a plain answer to whether the name matched.
    EXPECT_EQ(commands.apply(c.typed, {1280, 1024, 60}, nullptr, 15), c.exitCode);
    EXPECT_NE((c.exitCode == ExitSuccess ? out : err).str().find(c.said), std::string::npos) << out.str() << err.str();
    // A name that matches nothing must not reach the driver at all, not even for the first display
    // as a default.
    if (c.exitCode != ExitSuccess) {
        EXPECT_EQ(fake.countOf("Vrel_Display_Modes_Set"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, CtlDisplayNames,
                         testing::Values(NameCase{"Short", "DISPLAY2", ExitSuccess, "DISPLAY2: kept"},
                                         NameCase{"LowerCase", "display1", ExitSuccess, "DISPLAY1: kept"},
                                         NameCase{"DeviceName", "\\\\.\\Display1", ExitSuccess, "DISPLAY1: kept"},
                                         NameCase{"Dot", ".", ExitDisplayNotFound,
                                                  "No display named \".\"; the displays are DISPLAY1, DISPLAY2.\n"},
                                         NameCase{"Digit", "1", ExitDisplayNotFound, "No display named \"1\""},
                                         NameCase{"Prefix", "DISPLAY", ExitDisplayNotFound,
                                                  "the displays are DISPLAY1, DISPLAY2"}),
                         [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// The file's display is called DISPLAY9, which does not exist here. Names are not matched by
// default, so each real display is offered the file's overrides, and the name plays no part.
TEST_F(CtlOnFake, ImportWritesOnlyWhatIsLackingByItsCodeOrTiming)
{
    const std::string path = testing::TempDir() + "ctl-import.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import opens it.
    std::ofstream(path) << R"({"format": "drellikctl-overrides", "version": 1, "displays": [
        {"name": "DISPLAY9", "overrides": [
          {"width": 800, "height": 600, "refreshRate": 60, "standard": "gtf"},
          {"width": 640, "height": 480, "refreshRate": 60, "standard": "detailed",
           "timing": {"hTotal": 800, "hDisplay": 640, "hSyncStart": 656, "hSyncWidth": 96, "vTotal": 525,
                      "vDisplay": 480, "vSyncStart": 490, "vSyncWidth": 2, "pixelClockKHz": 25180,
                      "interlaced": false}}]}]})";
    // 800x600 GTF is lacking on DISPLAY1 only, and the full display is
    // skipped: the import is done in part.
    EXPECT_EQ(commands.importFrom(path, BaselineOptions{}), ExitPartlyDone) << err.str();
    const std::vector<ModeTimingRecord> records = written();
    // Both records go to DISPLAY1, in the order of the file. DISPLAY2 already holds 800x600 by GTF
    // and has no room for 640x480, which is what makes the result a partial one. The clock 25180
    // kHz becomes 2518 steps.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].timingStandard, StandardGtf);
    EXPECT_EQ(records[0].width, 800);
    EXPECT_EQ(records[1].timingStandard, StandardDetailed);
    EXPECT_EQ(records[1].detailedTiming.pixelClock, 2518);
    EXPECT_EQ(records[1].detailedTiming.timingFlags, TimingFlagProgressive);
    EXPECT_EQ(records[1].refreshRate, 60);
}

// The first override in the file is a good one and must still not be written: the whole file is
// read and checked before the driver is called for the first time.
TEST_F(CtlOnFake, RefusedImportWritesNothing)
{
    const std::string path = testing::TempDir() + "ctl-bad-import.json";
    std::ofstream(path) << R"({"format": "drellikctl-overrides", "version": 1, "displays": [
        {"name": "DISPLAY1", "overrides": [
          {"width": 800, "height": 600, "refreshRate": 60, "standard": "gtf"},
          {"width": 800, "height": 600, "refreshRate": 1200, "standard": "gtf"}]}]})";
    EXPECT_EQ(commands.importFrom(path, BaselineOptions{}), ExitBadFile);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
    // The refusal points at the value by its path in the JSON document, counted from 0: the second
    // override of the first display. The sentence about the range is taken from the same table the
    // program uses, so a changed range does not break the test.
    EXPECT_EQ(err.str(), path + ": /displays/0/overrides/1/refreshRate: " + kDriverRateRange.outsideText(1200) + "\n");
}

/* Each test its own file: CTest runs the rows of a table side by side. */
std::string writeFile(const std::string &name, const std::string &text)
{
    // There is a current test only while one runs, so writeFile must be called from a test or its
    // fixture and not while the tables below are being set up. That is why the tables hold the
    // text of a file, and the tests write it.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string owner = std::string(test->test_suite_name()) + "." + test->name();
    // The names of parameterised tests contain slashes, which would be read as folders that do not
    // exist. A file of the test AddX in CtlOnFake would be called CtlOnFake.AddX-name.
    std::replace(owner.begin(), owner.end(), '/', '-');
    const std::string path = testing::TempDir() + owner + "-" + name;
    // Binary mode writes the text as it stands on Windows too, with no carriage returns added, so
    // positions in the file are the same on each system.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Wraps a list of overrides in a complete version 1 file with one display. Its name is not one of
// the fake's, so the text suits imports that do not match names.
std::string overridesJson(const std::string &list)
{
    return R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": "DISPLAY9", "overrides": [)" + list
        + "]}]}";
}

// One override for the lists above. The tests tell these overrides apart by the width alone; 800
// to 808 are already held by DISPLAY2 in this very form.
std::string gtfJson(int width)
{
    return R"({"width": )" + std::to_string(width) + R"(, "height": 600, "refreshRate": 60, "standard": "gtf"})";
}

/* Room for two more on the first display; the dry run must not promise a third. */
TEST_F(CtlOnFake, DryRunAppliesTheRoomRuleToWhatItPlans)
{
    // Seven on a display that held none, with the limit of nine, leaves two places. These entries
    // go straight into the fake's model, behind the manager's back.
    for (int i = 0; i < 7; ++i)
        fake.model.adapters[0].displays[0].overrides.push_back(fakeOverride(900 + i, 700, 60));
    // The manager works from the lists it read at startup, so it has to read them again to see the
    // seven added above. That reading is logged, and the log is cleared after it.
    manager.rereadOverrideLists();
    fake.clearLog();
    const std::string path = writeFile("ctl-room.json",
                                       overridesJson(gtfJson(1000) + "," + gtfJson(1001) + "," + gtfJson(1002)));
    // The first member of BaselineOptions turns on the dry run. Two of the three overrides could
    // be written, but a dry run reports failure as soon as one of them finds no display to go to.
    EXPECT_EQ(commands.importFrom(path, BaselineOptions{true}), ExitCommandFailed);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
    // The plan counts its own additions. 1000x600 and 1001x600 take the two places on DISPLAY1, so
    // by the time 1002x600 is planned the display is as full as DISPLAY2, even though nothing has
    // been written.
    EXPECT_EQ(out.str(),
              "1000x600@60 gtf: would add to DISPLAY1; no room on DISPLAY2\n"
              "1001x600@60 gtf: would add to DISPLAY1; no room on DISPLAY2\n"
              "1002x600@60 gtf: cannot be added; no room on DISPLAY1, DISPLAY2\n"
              "Dry run: nothing written. Whether the driver accepts each override is known only when writing.\n");
}

TEST_F(CtlOnFake, ImportReadsStandardInputForADash)
{
    // The reader handed in replaces the real standard input and returns the whole text in one
    // result. It ignores the size it is given, which is harmless for a text this short.
    commands.setStandardInput([](std::size_t) {
        return FilePlatform::ReadResult{FilePlatform::ReadOutcome::Read, overridesJson(gtfJson(1000)), ""};
    });
    EXPECT_EQ(commands.importFrom("-", BaselineOptions{}), ExitPartlyDone) << err.str(); // no room on DISPLAY2
    ASSERT_EQ(written().size(), 1u);
    EXPECT_EQ(written()[0].width, 1000);
}

TEST_F(CtlOnFake, SyntaxErrorsAreNamedByLineAndColumn)
{
    // The third line is two blanks, the nine characters of "version" with its quotes, a colon and
    // a blank, so the comma that stands where a value should be is character 14. Lines and columns
    // both count from 1.
    const std::string path = writeFile("ctl-syntax.json",
                                       "{\n  \"format\": \"drellikctl-overrides\",\n  \"version\": ,\n}");
    EXPECT_EQ(commands.importFrom(path, BaselineOptions{}), ExitBadFile);
    // The test stops at the opening bracket: what follows is the JSON library's own wording, which
    // may differ from one release to the next.
    EXPECT_EQ(err.str().rfind(path + ": line 3, column 14: not valid JSON (", 0), 0u) << err.str();
}

TEST_F(CtlOnFake, ExportToADashWritesStandardOutput)
{
    // With a dash the JSON itself goes to standard output, so the summary has to go to the error
    // stream, or it would end up in a file the output is redirected to. The nine overrides are all
    // DISPLAY2's; a display with none still counts.
    EXPECT_EQ(commands.exportTo("-"), ExitSuccess);
    EXPECT_EQ(out.str().rfind("{\n  \"format\": \"drellikctl-overrides\"", 0), 0u) << out.str();
    EXPECT_EQ(err.str(), "Exported 9 overrides of 2 displays to standard output\n");
}

// A place where no file can be written. The path is completed with the temporary folder in the
// test, since that folder is known only at run time.
struct UnwritableCase {
    const char *name;
    const char *path; /* under the test's temporary folder */
};

class CtlUnwritableExport : public CtlOnFake, public testing::WithParamInterface<UnwritableCase> {};

/* The system's reason, whatever its words on this system. */
TEST_P(CtlUnwritableExport, SaysWhyAndExitsFive)
{
    const std::string path = testing::TempDir() + GetParam().path;
    EXPECT_EQ(commands.exportTo(path), ExitBadFile);
    const std::string prefix = path + ": cannot be written: ";
    EXPECT_EQ(err.str().rfind(prefix, 0), 0u) << err.str();
    // At least three characters must follow the prefix. The line break is one of them, so a
    // message that ends right after the colon does not pass.
    EXPECT_GT(err.str().size(), prefix.size() + 2) << err.str();
}

// One row fails because the folder for the file is missing, the other because the name is a folder
// itself, the temporary folder.
INSTANTIATE_TEST_SUITE_P(Paths, CtlUnwritableExport,
                         testing::Values(UnwritableCase{"MissingFolder", "no-such-folder/overrides.json"},
                                         UnwritableCase{"Folder", "."}),
                         [](const testing::TestParamInfo<UnwritableCase> &info) {
                             return std::string(info.param.name);
                         });

// Reads a file byte for byte. A file that cannot be opened gives an empty text, so a missing file
// shows up as a failed comparison in the tests that use this.
std::string fileText(const std::string &path)
{
    std::ifstream read(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
}

#ifndef _WIN32
struct UnreadableCase {
    const char *name;
    const char *path; /* under the test's temporary folder */
    // Compared through strerror, so the test expects the same words the system gives for this
    // number and does not depend on its language.
    int reason;       /* the system's error number */
};

class CtlUnreadableBaseline : public CtlOnFake, public testing::WithParamInterface<UnreadableCase> {};

/* The reason is the failing call's own, for import and check alike. */
TEST_P(CtlUnreadableBaseline, SaysTheSystemsReasonAndWritesNothing)
{
    // Import and check go through the same reading of the file, so both must give the same line
    // and the same exit code. They write to one error stream, which is why the line is expected
    // twice.
    const std::string path = testing::TempDir() + GetParam().path;
    EXPECT_EQ(commands.importFrom(path, BaselineOptions{}), ExitBadFile);
    EXPECT_EQ(commands.check(path, BaselineOptions{}), ExitBadFile);
    const std::string line = path + ": cannot be read: " + std::strerror(GetParam().reason) + "\n";
    EXPECT_EQ(err.str(), line + line);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, CtlUnreadableBaseline,
                         testing::Values(UnreadableCase{"Missing", "no-such-file.json", ENOENT},
                                         UnreadableCase{"Folder", ".", EISDIR}),
                         [](const testing::TestParamInfo<UnreadableCase> &info) {
                             return std::string(info.param.name);
                         });

/* A folder of the test's own, removed with what is in it. */
class PrivateFolder {
public:
    // mkdtemp writes the name it chose over the six X in place, so it needs the string's own
    // buffer. If no folder can be made, path stays empty, and tests check for that before they
    // build names from it.
    PrivateFolder()
    {
        std::string pattern = testing::TempDir() + "ctl-export-XXXXXX";
        if (::mkdtemp(&pattern[0]))
            path = pattern;
    }
    // The form of remove_all that takes an error code is used because an exception must not leave
    // a destructor. The empty path is left out, as there is no folder of its own to remove then.
    // Keep the object as a local and do not copy it: the first copy to end would remove the
    // folder.
    ~PrivateFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    // Lists everything below the folder by its relative name, subfolders and links included, for
    // example "kept" and "kept/inner.json". A temporary file that was left behind therefore shows
    // as one name too many.
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path))
            found.insert(entry.path().lexically_relative(path).string());
        return found;
    }
    std::string path;
};

/* What a non-blocking read end holds once its writer has closed it. */
std::string drained(int fd)
{
    // Read until read returns 0 or less. With the writer gone that is the end of the text; were
    // the writer still open, the non-blocking read would return an error instead of waiting, and
    // the text so far would be returned.
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    return text;
}

/* What export is pointed at, made in a private folder. */
struct ExportTargetCase {
    const char *name;
    // Prepares the target inside the folder it is given. It may skip or fail the test, which ends
    // just this function, so the caller has to look at the outcome before it goes on.
    void (*make)(const std::string &folder);
    const char *given;   /* the name export is given */
    const char *written; /* the file that holds the text afterwards; nullptr: the FIFO's reader, or none */
    bool needsRoot;
};

class CtlExportTarget : public CtlOnFake, public testing::WithParamInterface<ExportTargetCase> {};

/* The name export is given keeps what it is (the same node, the same kind);
 * the text reaches what is behind it, and nothing else is left behind. */
TEST_P(CtlExportTarget, WritesWhatIsBehindTheNameAndLeavesTheNameAsItWas)
{
    const ExportTargetCase &c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    PrivateFolder folder;
    ASSERT_FALSE(folder.path.empty());
    c.make(folder.path);
    // GTEST_SKIP and the ASSERT macros return from the function they stand in, here the one that
    // made the target. Without this check the test would go on with a target that does not exist.
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string path = folder.path + "/" + c.given;
    struct stat before {};
    // lstat describes the name itself and does not follow a link, so the comparison further down
    // notices if a link has been replaced by a plain file. stat, used next, looks at what is
    // behind the name.
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    // The reader is there before the writer opens, and reads after it ends.
    struct stat behind {};
    // Opening a FIFO for writing waits until someone reads it, so the reader must be open first,
    // and O_NONBLOCK lets it open without a writer. Nothing empties the pipe while export writes,
    // as both ends are in one thread, so the text has to fit into the pipe's buffer.
    const int reader = ::stat(path.c_str(), &behind) == 0 && S_ISFIFO(behind.st_mode)
        ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
        : -1;
    // The names are taken before the export. The file that is to hold the text is added in case it
    // is new, as behind a link to nothing yet; where it existed already the set does not change.
    std::set<std::string> expectedNames = folder.names();
    if (c.written)
        expectedNames.insert(c.written);

    EXPECT_EQ(commands.exportTo(path), ExitSuccess) << err.str();
    const std::string text = overrideFileJson(manager, commands.monitors()).dump(2) + "\n";
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    // The same inode, the same file type and the same device number mean that the name was written
    // through and not replaced by a new file moved over it.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    if (reader >= 0) {
        EXPECT_EQ(drained(reader), text);
        ::close(reader);
    }
    if (c.written) {
        EXPECT_EQ(fileText(folder.path + "/" + c.written), text);
    }
    EXPECT_EQ(folder.names(), expectedNames);
}

void makeNullDevice(const std::string &folder)
{
    // Major 1, minor 3 is the null device on Linux. Being root is not always enough to make a
    // node, in a container for example, so failure skips the test instead of failing it.
    if (!makeDeviceNode(folder + "/null", 1, 3))
        GTEST_SKIP() << "no device node can be made in " << folder;
}

void makeFifo(const std::string &folder)
{
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0) << std::strerror(errno);
}

void makeLinkToFile(const std::string &folder)
{
    // The file gets a text of its own first, so that the test sees it replaced as a whole and not
    // added to or left as it was.
    std::ofstream(folder + "/earlier.json") << "{\"an earlier export\": true}\n";
    ASSERT_EQ(::symlink("earlier.json", (folder + "/link.json").c_str()), 0);
}

/* A relative link is read from its own folder, at every step. */
void makeChainOfLinks(const std::string &folder)
{
    // The chain runs from outer.json to kept/inner.json to ../kept/earlier.json. The last step is
    // relative to the folder kept; read from the outer folder, it would lead out of the test's
    // folder and miss the file.
    std::filesystem::create_directory(folder + "/kept");
    std::ofstream(folder + "/kept/earlier.json") << "{}\n";
    ASSERT_EQ(::symlink("../kept/earlier.json", (folder + "/kept/inner.json").c_str()), 0);
    ASSERT_EQ(::symlink("kept/inner.json", (folder + "/outer.json").c_str()), 0);
}

// A link whose target does not exist. Export has to create new.json behind it and leave the link
// in place.
void makeLinkToNothingYet(const std::string &folder)
{
    ASSERT_EQ(::symlink("new.json", (folder + "/link.json").c_str()), 0);
}

// The row for the null device names no file to read back, since what it is given is gone; there
// the test shows that the export succeeds and the node stays a node. The FIFO's text is checked
// through its reader.
INSTANTIATE_TEST_SUITE_P(
    Targets, CtlExportTarget,
    testing::Values(ExportTargetCase{"NullDevice", makeNullDevice, "null", nullptr, true},
                    ExportTargetCase{"Fifo", makeFifo, "pipe", nullptr, false},
                    ExportTargetCase{"LinkToAFile", makeLinkToFile, "link.json", "earlier.json", false},
                    ExportTargetCase{"ChainOfLinks", makeChainOfLinks, "outer.json", "kept/earlier.json", false},
                    ExportTargetCase{"LinkToNothingYet", makeLinkToNothingYet, "link.json", "new.json", false}),
    [](const testing::TestParamInfo<ExportTargetCase> &info) { return std::string(info.param.name); });

/* A device that takes nothing, as a full disk does: the system's reason,
 * and the device is still the device. */
TEST_F(CtlOnFake, ExportToAFullDeviceSaysWhyAndLeavesTheDevice)
{
    PrivateFolder folder;
    // An empty result means that no such device could be made here, and the test is skipped.
    // Otherwise the device can be opened, and it is the writing that fails, with ENOSPC.
    const std::string path = fullDevice(folder.path + "/full");
    if (path.empty())
        GTEST_SKIP() << "no device node can be made in " << folder.path;
    EXPECT_EQ(commands.exportTo(path), ExitBadFile);
    EXPECT_EQ(err.str(), path + ": cannot be written: " + std::strerror(ENOSPC) + "\n");
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
}

// The mask keeps the permission bits together with set-user-ID, set-group-ID and the sticky bit,
// and drops the file type. The value for failure has bits outside that mask, so it can never equal
// a real result.
mode_t permissionsOf(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

/* The export takes the place of the file it replaces with that file's
 * permissions, and a new file gets what any new file of the user gets:
 * never the temporary file's, private to the user. */
TEST_F(CtlOnFake, ExportKeepsTheReplacedFilesPermissionsAndGivesANewFileTheUsers)
{
    PrivateFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string earlier = folder.path + "/earlier.json";
    const std::string fresh = folder.path + "/fresh.json";
    std::ofstream(earlier) << "{}\n";
    // chmod sets the bits exactly, whereas the mode of a newly created file depends on the umask.
    // 0604 is chosen so that the umask below would show: applied to it, 027 would leave 0600.
    ASSERT_EQ(::chmod(earlier.c_str(), 0604), 0) << std::strerror(errno);

    // The umask belongs to the whole process, so it is put back before anything is checked. A new
    // file asks for 0666, and 027 takes away the group's write bit and all bits of others, which
    // leaves 0640.
    const mode_t mask = ::umask(027);
    const int replaced = commands.exportTo(earlier);
    const int created = commands.exportTo(fresh);
    ::umask(mask);

    EXPECT_EQ(replaced, ExitSuccess) << err.str();
    EXPECT_EQ(created, ExitSuccess) << err.str();
    EXPECT_EQ(permissionsOf(earlier), mode_t(0604));
    EXPECT_EQ(permissionsOf(fresh), mode_t(0640));
    // Two files and nothing else: whatever temporary file the export used on the way has been
    // moved or removed.
    EXPECT_EQ(folder.names(), (std::set<std::string>{"earlier.json", "fresh.json"}));
}

/* Another user of the machine: the tests run as root, which may give
 * links and folders to it. */
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

/* A link planted in a folder anyone may write to and only owners may
 * delete from, as /tmp: whose link it is and whose folder decide whether
 * export follows it to the file it points at. */
struct SharedFolderLinkCase {
    const char *name;
    uid_t linkOwner;
    uid_t folderOwner;
    // True when the text must arrive in the target behind the link, false when export must refuse
    // and leave both the link and the target as they were.
    bool followed;
};

class CtlExportThroughSharedFolder : public CtlOnFake, public testing::WithParamInterface<SharedFolderLinkCase> {};

// Lays out a shared folder with a link in it and the target outside, one level up. The test runs
// as root because it gives the link and the folder to other users, so the exporting user is user 0
// in each row.
TEST_P(CtlExportThroughSharedFolder, FollowsALinkOnlyWhereTheSystemWould)
{
    const SharedFolderLinkCase &c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    PrivateFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string shared = folder.path + "/shared";
    const std::string target = folder.path + "/target.json";
    const std::string link = shared + "/baseline.json";
    const std::string before = "{\"the target's own text\": true}\n";
    std::ofstream(target) << before;
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0) << std::strerror(errno);
    // mkdir's mode is cut down by the umask, so the full mode is set in a second step. The leading
    // 1 is the sticky bit, which together with everyone's write permission makes this the kind of
    // folder the rule is about.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0) << std::strerror(errno);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, gid_t(-1)), 0) << std::strerror(errno);
    ASSERT_EQ(::symlink("../target.json", link.c_str()), 0) << std::strerror(errno);
    // lchown changes the link itself; chown would follow it and give the target away instead. A
    // group of -1 leaves the group as it is.
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, gid_t(-1)), 0) << std::strerror(errno);

    const int exitCode = commands.exportTo(link);

    struct stat after {};
    ASSERT_EQ(::lstat(link.c_str(), &after), 0);
    // Whether it was followed or refused, the link is still a link: export must not put a file of
    // its own in its place.
    EXPECT_TRUE(S_ISLNK(after.st_mode));
    if (c.followed) {
        EXPECT_EQ(exitCode, ExitSuccess) << err.str();
        EXPECT_EQ(fileText(target), overrideFileJson(manager, commands.monitors()).dump(2) + "\n");
    } else {
        EXPECT_EQ(exitCode, ExitBadFile);
        EXPECT_EQ(err.str(),
                  link + ": cannot be written: " + link
                      + " is another user's link in a folder anyone may write to, which the system follows "
                        "only for the link's owner or the folder's\n");
        EXPECT_EQ(fileText(target), before);
    }
    EXPECT_EQ(folder.names(), (std::set<std::string>{"shared", "shared/baseline.json", "target.json"}));
}

// The link is followed when its owner is the exporting user, 0, or the owner of the folder. In the
// first row the link belongs to 65534 while the folder and the exporter are 0, so neither holds.
// In the last one the link and the folder are both 65534's.
INSTANTIATE_TEST_SUITE_P(Links, CtlExportThroughSharedFolder,
                         testing::Values(SharedFolderLinkCase{"AnotherUsersLink", kOtherUser, 0, false},
                                         SharedFolderLinkCase{"ItsOwnLink", 0, kOtherUser, true},
                                         SharedFolderLinkCase{"TheFolderOwnersLink", kOtherUser, kOtherUser, true}),
                         [](const testing::TestParamInfo<SharedFolderLinkCase> &info) {
                             return std::string(info.param.name);
                         });

/* Root replacing another user's file leaves it that user's, of its group,
 * with its permissions, set-group-ID bit and all. */
TEST_F(CtlOnFake, ExportKeepsTheReplacedFilesOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    PrivateFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string earlier = folder.path + "/earlier.json";
    std::ofstream(earlier) << "{}\n";
    ASSERT_EQ(::chown(earlier.c_str(), kOtherUser, kOtherGroup), 0) << std::strerror(errno);
    // The mode is set after the owner because a change of owner may clear the set-group-ID bit.
    // Export has to mind the same order when it passes both on to the new file.
    ASSERT_EQ(::chmod(earlier.c_str(), 02640), 0) << std::strerror(errno);

    EXPECT_EQ(commands.exportTo(earlier), ExitSuccess) << err.str();

    struct stat after {};
    ASSERT_EQ(::stat(earlier.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, kOtherUser);
    EXPECT_EQ(after.st_gid, kOtherGroup);
    EXPECT_EQ(after.st_mode & 07777, mode_t(02640));
    EXPECT_EQ(fileText(earlier), overrideFileJson(manager, commands.monitors()).dump(2) + "\n");
}
#else
/* A folder of the test's own, empty. */
std::string freshFolder(const std::string &name)
{
    // The name is fixed, so a run that was cut short may have left the folder behind. It is
    // removed first, and the error is ignored because there is usually nothing to remove.
    const std::string path = testing::TempDir() + name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directory(path);
    return path;
}

// Looks at the one folder without going into subfolders and gives bare file names.
std::set<std::string> namesIn(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

/* A file under the name a temporary file could have had is someone
 * else's: export neither opens it nor moves it over the target. */
TEST_F(CtlOnFake, ExportTakesNoFileItDidNotMake)
{
    const std::string folder = freshFolder("ctl-export-names");
    const std::string target = folder + "\\earlier.json";
    std::ofstream(target) << "{}\n";
    // The test runs the export in its own process, so the process number in the planted name is
    // the one the export could use as well. A name built from the number alone would collide with
    // this file.
    const std::string planted = "earlier.json.tmp-" + std::to_string(GetCurrentProcessId());
    std::ofstream(folder + "\\" + planted, std::ios::binary) << "planted\n";

    EXPECT_EQ(commands.exportTo(target), ExitSuccess) << err.str();
    EXPECT_EQ(fileText(target), overrideFileJson(manager, commands.monitors()).dump(2) + "\n");
    EXPECT_EQ(fileText(folder + "\\" + planted), "planted\n");
    // The planted file is still there with its own text, and no further file has appeared next to
    // the target.
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"earlier.json", planted}));
}

/* The file's access list as SDDL ("D:P(A;;FA;;;WD)..."), empty where it
 * cannot be read. */
std::string accessListOf(const std::string &path)
{
    // The list pointer points into the descriptor, so the descriptor is the one thing to release,
    // and not before the text has been made. GetNamedSecurityInfoA returns its error code directly
    // instead of leaving it to GetLastError.
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &access,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return std::string();
    char *text = nullptr;
    std::string sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        sddl = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sddl;
}

/* The owner's SID as SDDL names it. */
std::string ownerOf(const std::string &path)
{
    // As with the access list, the SID lies inside the descriptor and is turned into text while
    // that still exists. The text is a second allocation of the system's and is released
    // separately.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return std::string();
    char *text = nullptr;
    std::string sid;
    if (ConvertSidToStringSidA(owner, &text)) {
        sid = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sid;
}

/* A replaced file keeps its access list, protected from the folder's:
 * everyone's full control, more than a new file of the folder gives. */
TEST_F(CtlOnFake, ExportKeepsTheReplacedFilesAccessList)
{
    const std::string folder = freshFolder("ctl-export-access");
    const std::string target = folder + "\\earlier.json";
    const std::string fresh = folder + "\\fresh.json";
    std::ofstream(target) << "{}\n";
    std::ofstream(fresh) << "{}\n";
    // The P marks a list that takes nothing over from the folder. The two entries allow full
    // access to the file's owner and to everyone, WD being SDDL's short name for that group.
    const std::string sddl = "D:P(A;;FA;;;" + ownerOf(target) + ")(A;;FA;;;WD)";
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &wanted, nullptr))
        << sddl;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL access = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(wanted, &present, &access, &defaulted));
    // The protected flag has to be passed along with the list, otherwise the folder's inheritable
    // entries would be merged in. The list lies inside the converted descriptor, so that is
    // released after this call, and the result is checked after the release so that a failure does
    // not leak it.
    const DWORD set = SetNamedSecurityInfoA(const_cast<char *>(target.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                            nullptr, access, nullptr);
    LocalFree(wanted);
    // The list is read back instead of being compared with the text it was set from, because the
    // system may write the same list in another form, with short names for well-known owners for
    // example.
    const std::string before = accessListOf(target);
    ASSERT_EQ(set, DWORD(ERROR_SUCCESS));
    // Wine keeps what a file's mode bits can say of the list.
    if (before == accessListOf(fresh))
        GTEST_SKIP() << "this volume keeps no access lists: " << before;

    // The file fresh.json stands for what a new file of this folder gets. Since the target's list
    // was shown to differ from it, an export that merely made a new file would fail the next
    // comparison.
    EXPECT_EQ(commands.exportTo(target), ExitSuccess) << err.str();
    EXPECT_EQ(accessListOf(target), before);
    EXPECT_EQ(fileText(target), overrideFileJson(manager, commands.monitors()).dump(2) + "\n");
}
#endif

/* The second display holds 800..808x600; the file lists 800x600 GTF and
 * 1600x900 CVT. Removals go first, so that the full display has room. */
TEST_F(CtlOnFake, ExactImportRemovesWhatTheFileDoesNotListThenAdds)
{
    const std::string path = writeFile(
        "ctl-exact.json",
        overridesJson(gtfJson(800) + R"(, {"width": 1600, "height": 900, "refreshRate": 60, "standard": "cvt"})"));
    BaselineOptions exact;
    // With exact, an override that a display holds and the file does not list is removed. Without
    // it an import just adds and replaces.
    exact.exact = true;
    EXPECT_EQ(commands.importFrom(path, exact), ExitSuccess) << out.str() << err.str();

    std::vector<std::pair<int64_t, std::vector<uint8_t>>> expected;
    // Turns a record into its bytes so that it can be compared with the logged call as a whole,
    // whichever fields it uses.
    const auto record = [](const ModeTimingRecord &r) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(&r);
        return std::vector<uint8_t>(bytes, bytes + sizeof r);
    };
    // The eight removals on DISPLAY2 come first, 801 to 808, since 800x600 by GTF is in the file.
    // Then the file's order counts: 800x600 goes to DISPLAY1 alone, as DISPLAY2 holds it, and
    // 1600x900 goes to both. Were additions first, DISPLAY2 would have had no room for it.
    for (int width = 801; width <= 808; ++width)
        expected.emplace_back(1, record(removalRecord(width, 600, 60)));
    expected.emplace_back(0, record(standardOverrideRecord(StandardGtf, 800, 600, 60)));
    expected.emplace_back(0, record(standardOverrideRecord(StandardCvt, 1600, 900, 60)));
    expected.emplace_back(1, record(standardOverrideRecord(StandardCvt, 1600, 900, 60)));
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> writes;
    // The first argument of the call is the adapter's number, which tells the displays apart here:
    // 0 is DISPLAY1 and 1 is DISPLAY2.
    for (const FakeCall &call : fake.callsOf("Vrel_Display_ModeTimingOverride_Set"))
        writes.emplace_back(call.args.at(0), call.bytes);
    EXPECT_EQ(writes, expected) << out.str();
}

// The plan lists the removals and the additions, and it succeeds because each addition has a place
// to go to. 808x600 stands for the eight that are not in the file.
TEST_F(CtlOnFake, ExactDryRunListsBothAndWritesNothing)
{
    const std::string path = writeFile("ctl-exact-dry.json", overridesJson(gtfJson(800)));
    BaselineOptions exactDryRun;
    exactDryRun.exact = true;
    exactDryRun.dryRun = true;
    EXPECT_EQ(commands.importFrom(path, exactDryRun), ExitSuccess);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
    EXPECT_NE(out.str().find("DISPLAY2: would remove 808x600@60 gtf, not in the file\n"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("800x600@60 gtf: would add to DISPLAY1\n"), std::string::npos) << out.str();
}

TEST_F(CtlOnFake, ADisplayOptionWritesToThatDisplayOnly)
{
    // The selection is part of the commands object and holds for each command that follows, so
    // both the removal and the addition below concern DISPLAY2 alone. The name is matched without
    // regard to case.
    ASSERT_TRUE(commands.selectDisplay("display2"));
    EXPECT_EQ(commands.remove({805, 600, 60}), ExitSuccess);
    ASSERT_EQ(written().size(), 1u);
    EXPECT_EQ(fake.callsOf("Vrel_Display_ModeTimingOverride_Set")[0].args.at(0), 1);
    EXPECT_EQ(out.str(), "DISPLAY2: removed\n");
    out.str("");
    // DISPLAY2 was full until the removal above freed one place, so this write gets through.
    // DISPLAY1 does not appear in the report at all, not even as skipped.
    EXPECT_EQ(commands.addStandard({1600, 900, 60}, StandardCvt), ExitSuccess);
    EXPECT_EQ(out.str(), "DISPLAY2: written\n");
    EXPECT_FALSE(commands.selectDisplay("DISPLAY3"));
    EXPECT_EQ(err.str(), "No display named \"DISPLAY3\"; the displays are DISPLAY1, DISPLAY2.\n");
}

/* DISPLAY1's monitor takes 48-75 Hz, 30-83 kHz and 170 MHz; DISPLAY2's
 * gives no EDID. */
class CtlOnFakeMonitors : public CtlOnFake {
protected:
    void SetUp() override
    {
        // The base class comes first, because it sets a source of its own that takes anything; the
        // one set below replaces it.
        CtlOnFake::SetUp();
        const DisplayMonitor panel = TestMonitors::upTo75Hz();
        // The panel is captured by value, since the source is called long after this function has
        // returned. The source is asked with the full device name, not with the short one that the
        // messages use.
        commands.setMonitorSource([panel](const std::string &device) {
            return device == "\\\\.\\DISPLAY1" ? panel : displayMonitorOf(false, {}, "the system gives no EDID for it");
        });
    }
};

/* DISPLAY2's monitor is not known, so it is asked as before: the refusal
 * on DISPLAY1 is said first and holds DISPLAY1 alone. */
TEST_F(CtlOnFakeMonitors, AModeOutsideAMonitorsLimitsIsRefusedBeforeAnythingIsWritten)
{
    // The first run fails for two different reasons: DISPLAY1's monitor does not take the mode and
    // DISPLAY2 has no room. The result is therefore the general failure. With DISPLAY1 selected
    // the monitor is the one reason left, and the exit code says so.
    EXPECT_EQ(commands.addStandard({1920, 1080, 85}, StandardCvt), ExitCommandFailed);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(out.str(), "DISPLAY2: skipped, no room for another override\n");
    // All limits that are exceeded are listed, not just the first one. The rate is the timing's
    // own, 84.88 Hz, and not the 85 Hz asked for, because it is the computed timing that the
    // monitor would receive.
    EXPECT_EQ(err.str(), "DISPLAY1: 1920x1080@85 needs 84.88 Hz; the monitor takes 48-75 Hz; needs 96.5 kHz; the "
                         "monitor takes 30-83 kHz; needs 253.25 MHz; the monitor takes up to 170.00 MHz\n"
                         "Not held to the monitor's limits: DISPLAY2 (the system gives no EDID for it)\n"
                         "Not written to DISPLAY1: --force writes it all the same.\n"
                         "Could not add video mode!\n");
    out.str("");
    err.str("");
    ASSERT_TRUE(commands.selectDisplay("DISPLAY1"));
    EXPECT_EQ(commands.addStandard({1920, 1080, 85}, StandardCvt), ExitOutsideMonitor);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "DISPLAY1: 1920x1080@85 needs 84.88 Hz; the monitor takes 48-75 Hz; needs 96.5 kHz; the "
                         "monitor takes 30-83 kHz; needs 253.25 MHz; the monitor takes up to 170.00 MHz\n"
                         "Nothing was written: --force writes it all the same.\n");
}

TEST_F(CtlOnFakeMonitors, ForceWritesItAndSaysSo)
{
    // Force lifts the monitor's limits and nothing else: DISPLAY2 is still passed over for want of
    // room. The measured values are still printed, followed by the remark that the override was
    // written anyway.
    commands.setForce(true);
    EXPECT_EQ(commands.addStandard({1920, 1080, 85}, StandardCvt), ExitSuccess);
    EXPECT_EQ(written().size(), 1u) << out.str(); // DISPLAY2 has no room
    EXPECT_NE(err.str().find("DISPLAY1: 1920x1080@85 needs 84.88 Hz; the monitor takes 48-75 Hz"), std::string::npos);
    EXPECT_NE(err.str().find("; written all the same (--force)\n"), std::string::npos) << err.str();
}

TEST_F(CtlOnFakeMonitors, InsideTheLimitsIsWrittenWithOneNoteForTheUnknownMonitor)
{
    // A monitor without an EDID is no reason to refuse. The note about it is printed once and does
    // not change the exit code.
    EXPECT_EQ(commands.addStandard({1600, 900, 60}, StandardCvt), ExitSuccess);
    EXPECT_EQ(written().size(), 1u); // DISPLAY2 has no room
    EXPECT_EQ(err.str(), "Not held to the monitor's limits: DISPLAY2 (the system gives no EDID for it)\n");
}

TEST_F(CtlOnFakeMonitors, ApplyRefusesAnOverrideOutsideTheLimitsWithoutSwitching)
{
    // Force is used just to get the override onto the display, as if it had been added earlier. It
    // is turned off again and the log cleared, so that what follows is apply's own judgement and
    // apply's own calls.
    commands.setForce(true);
    ASSERT_EQ(commands.addStandard({1920, 1080, 85}, StandardCvt), ExitSuccess);
    commands.setForce(false);
    fake.clearLog();
    err.str("");
    EXPECT_EQ(commands.apply("DISPLAY1", {1920, 1080, 85}, nullptr, 15), ExitOutsideMonitor);
    EXPECT_TRUE(fake.callsOf("Vrel_Display_Modes_Set").empty());
    EXPECT_NE(err.str().find("Nothing was written"), std::string::npos) << err.str();
}

/* A monitor of two timings: its native 2560x1440 at 60 Hz, then 1080p. */
MonitorEdid::Monitor twoTimingMonitor()
{
    // The arguments are, for each direction, the pixels or lines shown, the front porch, the sync
    // and the back porch, then the clock in kHz. The first timing is 2720 x 1481 in total, so
    // 241500 kHz gives 59.95 Hz, shown as 60. The 1080p timing is given twice and has to be listed
    // once.
    const std::vector<uint8_t> bytes = EdidBuilder()
                                           .detailedTiming(progressiveTiming(2560, 48, 32, 80, 1440, 3, 5, 33, 241500))
                                           .detailedTiming(progressiveTiming(1920, 88, 44, 148, 1080, 4, 5, 36, 148500))
                                           .detailedTiming(progressiveTiming(1920, 88, 44, 148, 1080, 4, 5, 36, 148500))
                                           .bytes();
    return MonitorEdid::readEdid(bytes).monitor;
}

TEST_F(CtlOnFake, FromEdidAddsTheMonitorsTimingsNativeFirstWhereTheyAreLacking)
{
    ModeTimingRecord p1080;
    ASSERT_TRUE(buildDetailedOverride(progressiveTiming(1920, 88, 44, 148, 1080, 4, 5, 36, 148500), p1080));
    ASSERT_TRUE(commands.selectDisplay("DISPLAY1"));
    // Puts the 1080p timing on DISPLAY1 in advance, so that it is found there as held. It goes
    // through the record and back, which gives the timing with the values the driver's record
    // keeps.
    ASSERT_EQ(commands.addDetailed(fromDetailedRecord(p1080.detailedTiming)), ExitSuccess);
    // The first object has DISPLAY1 selected, and a selection stays. A second one on the same
    // manager starts with all displays, sees the override just written and needs a monitor source
    // of its own.
    CtlCommands everywhere{manager, out, err};
    everywhere.setMonitorSource([](const std::string &) { return monitorTakingAnything(); });
    out.str("");
    fake.clearLog();

    // The dry run holds the writes to the room rule too.
    EXPECT_EQ(everywhere.addFromEdid(twoTimingMonitor(), true), ExitPartlyDone);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(out.str(), "2560x1440@60 (the monitor's native timing):\n"
                         "  DISPLAY1: would be written\n"
                         "  DISPLAY2: would be skipped, no room for another override\n"
                         "1920x1080@60:\n"
                         "  DISPLAY1: held\n"
                         "  DISPLAY2: would be skipped, no room for another override\n");
    out.str("");

    // DISPLAY2 has no room left.
    EXPECT_EQ(everywhere.addFromEdid(twoTimingMonitor(), false), ExitPartlyDone);
    // One write for two timings and two displays: 1080p is held on DISPLAY1, and DISPLAY2 has no
    // room for either. The lines are those of the dry run above, said as done instead of as
    // planned.
    ASSERT_EQ(written().size(), 1u);
    EXPECT_EQ(written()[0].width, 2560);
    EXPECT_EQ(out.str(), "2560x1440@60 (the monitor's native timing):\n"
                         "  DISPLAY1: written\n"
                         "  DISPLAY2: skipped, no room for another override\n"
                         "1920x1080@60:\n"
                         "  DISPLAY1: held\n"
                         "  DISPLAY2: skipped, no room for another override\n");
}

// One display of a file with a name that matters, for imports that match names. The list may hold
// several overrides separated by commas.
std::string namedJson(const std::string &name, const std::string &list)
{
    return R"({"name": ")" + name + R"(", "overrides": [)" + list + "]}";
}

// A complete version 1 file around one or more displays made by namedJson, which are separated by
// commas as well.
std::string displaysJson(const std::string &displays)
{
    return R"({"format": "drellikctl-overrides", "version": 1, "displays": [)" + displays + "]}";
}

/* 1920x1080@60 two ways: the 148.5 MHz timing, and CVT's 173 MHz one. */
std::string detailed1080pJson(bool byCvt)
{
    // Both timings count as the mode 1920x1080@60: 173000 kHz over 2576 x 1120 is 59.96 Hz, which
    // rounds to 60, and 148500 kHz over 2200 x 1125 is exactly 60. They are two different
    // overrides for a single place in the driver's list.
    return byCvt ? R"({"width": 1920, "height": 1080, "refreshRate": 60, "standard": "detailed", "timing":
                      {"hTotal": 2576, "hDisplay": 1920, "hSyncStart": 2048, "hSyncWidth": 200, "vTotal": 1120,
                       "vDisplay": 1080, "vSyncStart": 1083, "vSyncWidth": 5, "pixelClockKHz": 173000,
                       "interlaced": false}})"
                 : R"({"width": 1920, "height": 1080, "refreshRate": 60, "standard": "detailed", "timing":
                      {"hTotal": 2200, "hDisplay": 1920, "hSyncStart": 2008, "hSyncWidth": 44, "vTotal": 1125,
                       "vDisplay": 1080, "vSyncStart": 1084, "vSyncWidth": 5, "pixelClockKHz": 148500,
                       "interlaced": false}})";
}

// The displays of a file, whether names are matched, and what the file is refused with. Whether
// two overrides collide depends on matchNames, since that decides which displays receive them.
struct TwoOfAModeCase {
    const char *name;
    std::string displays;
    bool matchNames;
    const char *refusal; /* after the path; empty: the file is taken */
};

class CtlTwoOverridesOfAMode : public CtlOnFake, public testing::WithParamInterface<TwoOfAModeCase> {};

/* The driver holds one override per mode: a file that asks one display for
 * two could never be held, and importing it would write one over the other
 * on every run. */
TEST_P(CtlTwoOverridesOfAMode, IsRefusedBeforeAnythingIsWritten)
{
    const TwoOfAModeCase &c = GetParam();
    const std::string path = writeFile("ctl-two-of-a-mode.json", displaysJson(c.displays));
    BaselineOptions options;
    options.matchNames = c.matchNames;
    options.exact = true;
    // The import runs before the check on purpose. For a file that is accepted, the exact import
    // brings the displays to the file's state and the check then finds them compliant; for a
    // refused one, both give the same line.
    const int imported = commands.importFrom(path, options);
    const int checked = commands.check(path, options);
    if (std::string(c.refusal).empty()) {
        EXPECT_NE(imported, ExitBadFile) << err.str();
        EXPECT_EQ(checked, ExitSuccess) << out.str() << err.str();
        return;
    }
    EXPECT_EQ(imported, ExitBadFile);
    EXPECT_EQ(checked, ExitBadFile);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
    EXPECT_EQ(out.str(), "");
    const std::string line = path + ": " + c.refusal + "\n";
    EXPECT_EQ(err.str(), line + line);
}

// Two entries collide when they reach the same real display with the same size and rate, whatever
// their standard or timing. That happens inside one file display, between two of them when names
// are not matched, and between DISPLAY1 and display1, which are one name. The message gives the
// place of both entries.
INSTANTIATE_TEST_SUITE_P(
    Files, CtlTwoOverridesOfAMode,
    testing::Values(
        TwoOfAModeCase{"TwoTimingsOnOneDisplay",
                       namedJson("DISPLAY1", detailed1080pJson(false) + "," + detailed1080pJson(true)), true,
                       "/displays/0/overrides/1: asks DISPLAY1 for a second override of 1920x1080@60 (the first: "
                       "/displays/0/overrides/0); a display holds one override per mode"},
        TwoOfAModeCase{"TwoStandardsOfOneMode",
                       namedJson("DISPLAY1",
                                 gtfJson(1000) + R"(, {"width": 1000, "height": 600, "refreshRate": 60,
                                                      "standard": "cvt"})"),
                       true,
                       "/displays/0/overrides/1: asks DISPLAY1 for a second override of 1000x600@60 (the first: "
                       "/displays/0/overrides/0); a display holds one override per mode"},
        TwoOfAModeCase{"TwoDisplaysEveryDisplayIsGiven",
                       namedJson("DISPLAY1", detailed1080pJson(false)) + ","
                           + namedJson("DISPLAY2", detailed1080pJson(true)),
                       false,
                       "/displays/1/overrides/0: asks DISPLAY1 for a second override of 1920x1080@60 (the first: "
                       "/displays/0/overrides/0); a display holds one override per mode; without --match-names "
                       "every display is given every display's overrides"},
        TwoOfAModeCase{"TwoFileDisplaysOfOneName",
                       namedJson("DISPLAY1", detailed1080pJson(false)) + ","
                           + namedJson("display1", detailed1080pJson(true)),
                       true,
                       "/displays/1/overrides/0: asks DISPLAY1 for a second override of 1920x1080@60 (the first: "
                       "/displays/0/overrides/0); a display holds one override per mode"},
        // Each display its own: the same file is one a machine can hold.
        TwoOfAModeCase{"TwoDisplaysNamesMatched",
                       namedJson("DISPLAY1", detailed1080pJson(false)) + ","
                           + namedJson("DISPLAY2", detailed1080pJson(true)),
                       true, ""}),
    [](const testing::TestParamInfo<TwoOfAModeCase> &info) { return std::string(info.param.name); });

/* The full display holds 800x600@60 by GTF; the file asks for it by CVT.
 * The write of a replacement asks for room like an addition, so the one
 * held goes first. */
TEST_F(CtlOnFake, AReplacementOnAFullDisplayRemovesTheOneHeldFirst)
{
    const std::string path = writeFile(
        "ctl-replace.json",
        displaysJson(namedJson("DISPLAY2", R"({"width": 800, "height": 600, "refreshRate": 60, "standard": "cvt"})")));
    BaselineOptions options;
    options.matchNames = true;
    EXPECT_EQ(commands.importFrom(path, options), ExitSuccess) << out.str() << err.str();
    const std::vector<ModeTimingRecord> records = written();
    ASSERT_EQ(records.size(), 2u);
    // One removal and one addition, in that order, and no other override touched: the place that
    // is freed is the one the replacement then takes.
    EXPECT_EQ(records[0].timingStandard, StandardRemove);
    EXPECT_EQ(records[1].timingStandard, StandardCvt);
    EXPECT_EQ(out.str(), "800x600@60 cvt: replacing another override of the mode on DISPLAY2\n"
                         "DISPLAY2: removing 800x600@60 gtf first, for room: removed\nDISPLAY2: written\n");
    out.str("");
    // Check reads the displays again and finds what the file asks for, so a second import would
    // have nothing to do.
    EXPECT_EQ(commands.check(path, options), ExitSuccess) << out.str();
}

std::string identityJson(const std::string &maker, int product, uint32_t serial,
                         const std::string &serialText = std::string())
{
    // A fragment of a file display, not a complete object: it ends with a comma and a blank so
    // that the overrides can follow directly. The product code is written in decimal here, while
    // the messages show it in hexadecimal.
    return R"("monitorIdentity": {"maker": ")" + maker + R"(", "productCode": )" + std::to_string(product)
        + R"(, "serialNumber": )" + std::to_string(serial) + R"(, "serialText": ")" + serialText
        + R"(", "name": ""}, )";
}

/* A file display with a monitor and one override of its own, 1152x864. */
std::string monitorDisplayJson(const std::string &name, const std::string &identity)
{
    // Neither fake display holds 1152x864, so check reports it as missing on the display that the
    // file's display was placed on. That makes the placement visible in the report.
    return R"({"name": ")" + name + R"(", )" + identity +
           R"("overrides": [{"width": 1152, "height": 864, "refreshRate": 60, "standard": "cvt"}]})";
}

// A known monitor with a given identity and nothing else of interest. Maker and product code make
// the model; the two serials tell units of one model apart, where they are real ones.
DisplayMonitor monitorOfModel(const std::string &maker, uint16_t product, uint32_t serial,
                              const std::string &serialText = std::string())
{
    return displayMonitorOf(
        true, EdidBuilder().maker(maker).productCode(product).serialNumber(serial).serialText(serialText).bytes(),
        std::string());
}

/* Two of one model whose maker gives every unit the same serial. */
constexpr uint32_t kPlaceholderSerial = 0x01010101;

// Two monitors that are present, a file that describes one or more, and the report that shows
// where the file's displays were placed.
struct MonitorMatchCase {
    const char *name;
    DisplayMonitor here[2]; /* DISPLAY1's and DISPLAY2's */
    std::string fileDisplay;
    int exitCode;
    const char *report; /* check's output, or the refusal on err */
    // The last two members have defaults, so that rows without a selection can leave them out.
    const char *selected = nullptr;    /* --display */
    const char *notReported = nullptr; /* a file display check must not name */
};

// The monitor's model comes first, and a single one of that model is taken whatever its serial or
// the file's name for it. Where there are two, the serial decides, as 42 does for DISPLAY2. Where
// the serials are missing, alike or placeholders, the display's name decides. If that does not fit
// either, the file is refused rather than placed by guess.
const MonitorMatchCase kMonitorMatchCases[] = {
    {"OneOfTheModelWhateverItsNameAndSerial",
     {monitorOfModel("ZRD", 0x2a51, 1), monitorOfModel("QXV", 0x1111, 0)},
     monitorDisplayJson("DISPLAY7", identityJson("QXV", 0x1111, 5)),
     ExitNotCompliant,
     "DISPLAY2: missing 1152x864@60 cvt\n"},
    {"TheSerialTellsTwoOfAModelApart",
     {monitorOfModel("QXV", 0x1111, 41), monitorOfModel("QXV", 0x1111, 42)},
     monitorDisplayJson("DISPLAY7", identityJson("QXV", 0x1111, 42)),
     ExitNotCompliant,
     "DISPLAY2: missing 1152x864@60 cvt\n"},
    {"TheNameTellsTwoWithoutSerialsApart",
     {monitorOfModel("QXV", 0x1111, 0), monitorOfModel("QXV", 0x1111, 0)},
     monitorDisplayJson("DISPLAY1", identityJson("QXV", 0x1111, 0)),
     ExitNotCompliant,
     "DISPLAY1: missing 1152x864@60 cvt\n"},
    {"NothingTellsThemApart",
     {monitorOfModel("QXV", 0x1111, 0), monitorOfModel("QXV", 0x1111, 0)},
     monitorDisplayJson("DISPLAY7", identityJson("QXV", 0x1111, 0)),
     ExitBadFile,
     "the monitor QXV 0x1111 of DISPLAY7 in the file is on DISPLAY1, DISPLAY2 here, and neither a "
     "serial nor a display's name tells which is which\n"},
    {"NoMonitorOfTheModelHere",
     {monitorOfModel("ZRD", 0x2a51, 1), monitorOfModel("QXV", 0x1111, 0)},
     monitorDisplayJson("DISPLAY1", identityJson("KSL", 7, 0)),
     ExitNotCompliant,
     "DISPLAY1: in the file, but no display here has its monitor, KSL 0x0007\n"},
    {"AFileDisplayWithoutAMonitor",
     {monitorOfModel("ZRD", 0x2a51, 1), monitorOfModel("QXV", 0x1111, 0)},
     monitorDisplayJson("DISPLAY1", ""),
     ExitNotCompliant,
     "DISPLAY1: in the file, but the file records no monitor for it\n"},
    {"APlaceholderSerialLeavesItToTheName",
     {monitorOfModel("QXV", 0x1111, kPlaceholderSerial), monitorOfModel("QXV", 0x1111, kPlaceholderSerial)},
     monitorDisplayJson("DISPLAY2", identityJson("QXV", 0x1111, kPlaceholderSerial)),
     ExitNotCompliant,
     "DISPLAY2: missing 1152x864@60 cvt\n"},
    {"APlaceholderSerialTextLeavesItToTheName",
     {monitorOfModel("QXV", 0x1111, 0, "0000"), monitorOfModel("QXV", 0x1111, 0, "0000")},
     monitorDisplayJson("DISPLAY2", identityJson("QXV", 0x1111, 0, "0000")),
     ExitNotCompliant,
     "DISPLAY2: missing 1152x864@60 cvt\n"},
    {"PlaceholderSerialsTellNothingApart",
     {monitorOfModel("QXV", 0x1111, kPlaceholderSerial), monitorOfModel("QXV", 0x1111, kPlaceholderSerial)},
     monitorDisplayJson("DISPLAY7", identityJson("QXV", 0x1111, kPlaceholderSerial)),
     ExitBadFile,
     "the monitor QXV 0x1111 of DISPLAY7 in the file is on DISPLAY1, DISPLAY2 here, and neither a "
     "serial nor a display's name tells which is which\n"},
    {"WithDisplayTheOthersMonitorsAreNotMissing",
     {monitorOfModel("ZRD", 0x2a51, 1001), monitorOfModel("QXV", 0x1111, 0)},
     monitorDisplayJson("DISPLAY1", identityJson("ZRD", 0x2a51, 1001)) + ", "
         + monitorDisplayJson("DISPLAY2", identityJson("QXV", 0x1111, 0)),
     ExitNotCompliant,
     "DISPLAY1: missing 1152x864@60 cvt\n",
     "DISPLAY1",
     "DISPLAY2"},
    {"WithDisplayASerialFindsItsMonitorOutsideTheSelection",
     {monitorOfModel("QXV", 0x1111, 41), monitorOfModel("QXV", 0x1111, 42)},
     monitorDisplayJson("DISPLAY7", identityJson("QXV", 0x1111, 41)) + ", "
         + monitorDisplayJson("DISPLAY8", identityJson("QXV", 0x1111, 42)),
     ExitNotCompliant,
     "DISPLAY2: missing 1152x864@60 cvt\n",
     "DISPLAY2",
     "DISPLAY7"},
};

class CtlMatchMonitors : public CtlOnFake, public testing::WithParamInterface<MonitorMatchCase> {};

TEST_P(CtlMatchMonitors, PlacesEachFileDisplayOnTheDisplayWithItsMonitor)
{
    const MonitorMatchCase &c = GetParam();
    // The fixture's own monitor source is replaced for this row. The row outlives the test body,
    // so capturing it by reference holds for as long as commands may ask.
    commands.setMonitorSource([&c](const std::string &device) {
        return device == "\\\\.\\DISPLAY1" ? c.here[0] : c.here[1];
    });
    // Version 2 of the format is used here, the other files in these tests being version 1 and
    // without monitor identities.
    const std::string path = writeFile("ctl-monitors.json", R"({"format": "drellikctl-overrides", "version": 2,
        "displays": [)" + c.fileDisplay + "]}");
    if (c.selected) {
        // The selection limits what is reported, not what is compared: a serial may still find its
        // monitor on a display outside the selection, and that file display is then left out of
        // the report.
        ASSERT_TRUE(commands.selectDisplay(c.selected));
    }
    BaselineOptions options;
    options.matchMonitors = true;
    EXPECT_EQ(commands.check(path, options), c.exitCode) << err.str();
    // A file that cannot be placed is an error and is explained on the error stream, while
    // differences between file and displays are check's ordinary output.
    const std::string report = c.exitCode == ExitBadFile ? err.str() : out.str();
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    if (c.notReported) {
        EXPECT_EQ(report.find(c.notReported), std::string::npos) << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CtlMatchMonitors, testing::ValuesIn(kMonitorMatchCases),
                         [](const testing::TestParamInfo<MonitorMatchCase> &info) {
                             return std::string(info.param.name);
                         });

// One import and the exit code that sums it up. The driver's answers are listed one per write, so
// a row has to know how many writes its file leads to.
struct ImportExitCase {
    const char *name;
    std::string displays;
    bool matchNames;
    bool dryRun;
    std::vector<int32_t> driverResults; /* of the writes, in order; none: the fake's own */
    int exitCode;
};

class CtlImportExitCode : public CtlOnFake, public testing::WithParamInterface<ImportExitCase> {};

/* The second display is full: it has no room for what the file adds. */
TEST_P(CtlImportExitCode, SaysWhetherAllPartOrNoneWasWritten)
{
    const ImportExitCase &c = GetParam();
    const std::string path = writeFile("ctl-import-exit.json", displaysJson(c.displays));
    // Where a row lists no answers, the fake's model takes the writes and shows them in its lists
    // afterwards.
    if (!c.driverResults.empty())
        fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", c.driverResults);
    BaselineOptions options;
    options.matchNames = c.matchNames;
    options.dryRun = c.dryRun;
    EXPECT_EQ(commands.importFrom(path, options), c.exitCode) << out.str() << err.str();
}

// In OneOfTwoRefused the code 0 lets 1000x600 through and -3 refuses 1001x600, so the import is
// done in part. A file display that is missing here counts like a refusal: beside a successful
// write it makes the result partial, and on its own it makes it a failure. Having nothing to do is
// a success.
INSTANTIATE_TEST_SUITE_P(
    Imports, CtlImportExitCode,
    testing::Values(
        ImportExitCase{"AllWritten", namedJson("DISPLAY1", gtfJson(1000) + "," + gtfJson(1001)), true, false, {},
                       ExitSuccess},
        ImportExitCase{"NothingLacking", namedJson("DISPLAY2", gtfJson(800)), true, false, {}, ExitSuccess},
        ImportExitCase{"NoRoomOnOneDisplay", namedJson("DISPLAY9", gtfJson(1000)), false, false, {}, ExitPartlyDone},
        ImportExitCase{"OneOfTwoRefused", namedJson("DISPLAY1", gtfJson(1000) + "," + gtfJson(1001)), true, false,
                       {0, -3}, ExitPartlyDone},
        ImportExitCase{"DisplayAbsentHere",
                       namedJson("DISPLAY1", gtfJson(1000)) + "," + namedJson("DISPLAY7", gtfJson(1001)), true, false,
                       {}, ExitPartlyDone},
        ImportExitCase{"RefusedEverywhere", namedJson("DISPLAY1", gtfJson(1000)), true, false, {-3},
                       ExitCommandFailed},
        ImportExitCase{"OnlyAnAbsentDisplay", namedJson("DISPLAY7", gtfJson(1001)), true, false, {},
                       ExitCommandFailed},
        // A dry run writes nothing: 1 when something could not be tried.
        ImportExitCase{"DryRunAllPossible", namedJson("DISPLAY1", gtfJson(1000)), true, true, {}, ExitSuccess},
        ImportExitCase{"DryRunNoRoom", namedJson("DISPLAY9", gtfJson(1000)), false, true, {}, ExitCommandFailed}),
    [](const testing::TestParamInfo<ImportExitCase> &info) { return std::string(info.param.name); });

/* What a write or a removal did is what the list read back shows: a
 * driver that says done without doing it is not believed, and what import
 * removed for room goes back when the write it made room for fails. */
struct ReadBackCase {
    const char *name;
    std::vector<int32_t> driverResults; /* scripted codes; 0 runs the fake's model */
    bool saysDoneDoesNothing;           /* every write answered 0 and nothing changed */
    // The command is a function so that rows can run an import, an add or a removal through the
    // same test. The path of the replacement file is handed to each of them, and those that need
    // no file ignore it.
    std::function<int(CtlCommands &, const std::string &replacementFile)> command;
    int exitCode;
    const char *out;
    const char *err;
};

/* DISPLAY2 is full and holds 800x600@60 by GTF; the file asks for it by CVT. */
const std::string kReplacementFile = displaysJson(
    namedJson("DISPLAY2", R"({"width": 800, "height": 600, "refreshRate": 60, "standard": "cvt"})"));

// Names are matched so that the file's one override goes to DISPLAY2 and DISPLAY1 stays out of the
// writes. The count of driver codes in the rows depends on that.
int importByNames(CtlCommands &commands, const std::string &path)
{
    BaselineOptions options;
    options.matchNames = true;
    return commands.importFrom(path, options);
}

// A replacement on the full display takes up to three writes: the removal, the new override and,
// if that is refused, putting the old one back. With the codes 0 and -3 the third write goes to
// the model and succeeds; with 0, -3, -3 it is refused too, and the user is told which override is
// gone.
const ReadBackCase kReadBackCases[] = {
    {"RefusedReplacementPutBack", {0, -3}, false, importByNames, ExitCommandFailed,
     "800x600@60 cvt: replacing another override of the mode on DISPLAY2\n"
     "DISPLAY2: removing 800x600@60 gtf first, for room: removed\nDISPLAY2: refused by the driver\n"
     "DISPLAY2: putting 800x600@60 gtf back: put back\n",
     "Could not add video mode!\n"},
    {"PutBackRefusedIsSaid", {0, -3, -3}, false, importByNames, ExitCommandFailed,
     "800x600@60 cvt: replacing another override of the mode on DISPLAY2\n"
     "DISPLAY2: removing 800x600@60 gtf first, for room: removed\nDISPLAY2: refused by the driver\n"
     "DISPLAY2: putting 800x600@60 gtf back: refused by the driver\n",
     "DISPLAY2: 800x600@60 gtf was removed for room and could not be put back; add it again to have it\n"
     "Could not add video mode!\n"},
    {"RemovalForRoomNotShown", {}, true, importByNames, ExitCommandFailed,
     "800x600@60 cvt: replacing another override of the mode on DISPLAY2\n"
     "DISPLAY2: removing 800x600@60 gtf first, for room: not removed: the driver said done, but its list read "
     "back still holds it\nDISPLAY2: skipped, no room for another override\n",
     "Could not add video mode!\n"},
    {"WriteNotShown", {}, true,
     [](CtlCommands &commands, const std::string &) { return commands.addStandard({1600, 900, 60}, StandardCvt); },
     ExitCommandFailed,
     "DISPLAY1: not written: the driver said done, but its list read back does not show it\n"
     "DISPLAY2: skipped, no room for another override\n",
     "Could not add video mode!\n"},
    {"RemovalNotShown", {}, true, [](CtlCommands &commands, const std::string &) { return commands.remove({805, 600, 60}); },
     ExitCommandFailed,
     "DISPLAY1: not held\nDISPLAY2: not removed: the driver said done, but its list read back still holds it\n",
     "Could not delete video mode!\n"},
};

class CtlReadBack : public CtlOnFake, public testing::WithParamInterface<ReadBackCase> {};

TEST_P(CtlReadBack, ReportsWhatTheListShowsAndPutsBackWhatWasRemovedForRoom)
{
    const ReadBackCase &c = GetParam();
    const std::string path = writeFile("ctl-read-back.json", kReplacementFile);
    if (!c.driverResults.empty())
        fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", c.driverResults);
    // The hook answers success and leaves the model alone, so the list that is read back is the
    // old one. It replaces the model for removals and additions alike, as both go through this one
    // entry point.
    if (c.saysDoneDoesNothing)
        fake.hooks.Vrel_Display_ModeTimingOverride_Set = [](int32_t, int32_t, ModeTimingRecord *, int32_t) {
            return 0;
        };
    EXPECT_EQ(c.command(commands, path), c.exitCode);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    // Nothing DISPLAY2 held is lost where the driver let it be put back.
    const std::vector<ModeTimingRecord> &held = fake.model.adapters[1].displays[0].overrides;
    const bool keeps800 = std::any_of(held.begin(), held.end(), [](const ModeTimingRecord &record) {
        return record.width == 800 && record.timingStandard == StandardGtf;
    });
    // The one row in which the old override is lost is the one whose third write is refused. In
    // the rows where the driver does nothing it was never gone.
    EXPECT_EQ(keeps800, std::string(c.name) != "PutBackRefusedIsSaid");
}

INSTANTIATE_TEST_SUITE_P(Cases, CtlReadBack, testing::ValuesIn(kReadBackCases),
                         [](const testing::TestParamInfo<ReadBackCase> &info) { return std::string(info.param.name); });

/* 1080p at 120 Hz and at 60 Hz, as a file gives them to import. */
std::string detailed1080Json(int rate)
{
    // The total is 2200 x 1125 pixels in both cases, so the clock alone sets the rate: 297000 kHz
    // gives 120 Hz and 148500 kHz gives 60.
    const int clockKHz = rate == 120 ? 297000 : 148500;
    return R"({"width": 1920, "height": 1080, "refreshRate": )" + std::to_string(rate)
        + R"(, "standard": "detailed", "timing": {"hTotal": 2200, "hDisplay": 1920, "hSyncStart": 2008,
           "hSyncWidth": 44, "vTotal": 1125, "vDisplay": 1080, "vSyncStart": 1084, "vSyncWidth": 5,
           "pixelClockKHz": )" + std::to_string(clockKHz) + R"(, "interlaced": false}})";
}

/* A monitor whose only timing is 1080p at 120 Hz, for add --from-edid. */
MonitorEdid::Monitor monitorOf1080At120()
{
    // The same timing that the add and import rows use, read from an EDID. Being the first and
    // only one, it is reported as the monitor's native timing.
    return MonitorEdid::readEdid(EdidBuilder().detailedTiming(TestMonitors::timing1080(297000)).bytes()).monitor;
}

// The three commands that write timings to the displays. They share the rule about the monitor's
// limits, and the rows check that each of them keeps it.
enum class Writer { AddDetailed, FromEdid, Import };

// One command with its switches, the number of driver writes it must lead to and the whole text of
// both streams.
struct PerDisplayCase {
    const char *name;
    Writer writer;
    std::string fileOverrides; /* for import */
    bool dryRun;
    bool force;
    const char *onlyDisplay; /* empty: every display */
    int exitCode;
    std::size_t writes;
    const char *out;
    // The %s stands for the refusal on DISPLAY2, which the test puts in. Each row has to contain
    // it, because the test replaces it without asking whether it is there.
    const char *err;
};

/* DISPLAY1's monitor takes up to 144 Hz, DISPLAY2's up to 75 Hz (and has
 * room): every writer writes 1080p at 120 Hz where the monitor takes it and
 * refuses it where it does not, and its dry run says so per display. */
class CtlPerDisplayMonitors : public CtlOnFake, public testing::WithParamInterface<PerDisplayCase> {
protected:
    void SetUp() override
    {
        CtlOnFake::SetUp();
        // Cutting the nine overrides down to two gives DISPLAY2 room, so its monitor's limits are
        // the one thing that can keep a write from it. The change is made in the model, hence the
        // rereading that follows.
        fake.model.adapters[1].displays[0].overrides.resize(2);
        manager.rereadOverrideLists();
        commands.setMonitorSource([](const std::string &device) {
            return device == "\\\\.\\DISPLAY1" ? TestMonitors::upTo144Hz() : TestMonitors::upTo75Hz();
        });
    }
};

// The mode exceeds all three limits. At 120 Hz its 1125 lines give 135.0 kHz, and with 2200 pixels
// per line that is 297.00 MHz.
const char kRefusedOnDisplay2[] = "DISPLAY2: 1920x1080@120 needs 120 Hz; the monitor takes 48-75 Hz; needs 135.0 kHz; "
                                  "the monitor takes 30-83 kHz; needs 297.00 MHz; the monitor takes up to 170.00 MHz";

// ExitPartlyDone means that one display took the mode and the other's monitor does not, and
// ExitOutsideMonitor that the limits alone kept everything from being written. Dry runs end with
// the same codes. In ImportWrittenWhereTaken the three writes are 120 Hz on DISPLAY1 and 60 Hz on
// both displays.
const PerDisplayCase kPerDisplayCases[] = {
    {"AddWrittenWhereTaken", Writer::AddDetailed, "", false, false, "", ExitPartlyDone, 1, "DISPLAY1: written\n",
     "%s\nNot written to DISPLAY2: --force writes it all the same.\n"},
    {"AddRefusedOnItsOnlyDisplay", Writer::AddDetailed, "", false, false, "DISPLAY2", ExitOutsideMonitor, 0, "",
     "%s\nNothing was written: --force writes it all the same.\n"},
    {"AddForced", Writer::AddDetailed, "", false, true, "", ExitSuccess, 2, "DISPLAY1: written\nDISPLAY2: written\n",
     "%s; written all the same (--force)\n"},
    {"FromEdidWrittenWhereTaken", Writer::FromEdid, "", false, false, "", ExitPartlyDone, 1,
     "1920x1080@120 (the monitor's native timing):\n  DISPLAY1: written\n"
     "  DISPLAY2: not written, outside its monitor's limits\n",
     "%s\nNot written to DISPLAY2: --force writes it all the same.\n"},
    {"FromEdidDryRun", Writer::FromEdid, "", true, false, "", ExitPartlyDone, 0,
     "1920x1080@120 (the monitor's native timing):\n  DISPLAY1: would be written\n"
     "  DISPLAY2: would not be written, outside its monitor's limits\n",
     "%s\nWould not be written to DISPLAY2: --force writes it all the same.\n"},
    {"FromEdidDryRunOnTheRefusingDisplay", Writer::FromEdid, "", true, false, "DISPLAY2", ExitOutsideMonitor, 0,
     "1920x1080@120 (the monitor's native timing):\n"
     "  DISPLAY2: would not be written, outside its monitor's limits\n",
     "%s\nWould not be written to DISPLAY2: --force writes it all the same.\n"},
    {"FromEdidForcedDryRun", Writer::FromEdid, "", true, true, "", ExitSuccess, 0,
     "1920x1080@120 (the monitor's native timing):\n  DISPLAY1: would be written\n  DISPLAY2: would be written\n",
     "%s; would be written all the same (--force)\n"},
    {"ImportWrittenWhereTaken", Writer::Import, detailed1080Json(120) + "," + detailed1080Json(60), false, false, "",
     ExitPartlyDone, 3,
     "1920x1080@120 detailed: adding to DISPLAY1; outside the monitor's limits on DISPLAY2\n"
     "DISPLAY1: written\n1920x1080@60 detailed: adding to DISPLAY1, DISPLAY2\nDISPLAY1: written\nDISPLAY2: written\n",
     "%s\nNot written to DISPLAY2: --force writes it all the same.\n"},
    {"ImportRefusedOnItsOnlyDisplay", Writer::Import, detailed1080Json(120), false, false, "DISPLAY2",
     ExitOutsideMonitor, 0, "1920x1080@120 detailed: cannot be added; outside the monitor's limits on DISPLAY2\n",
     "%s\nNot written to DISPLAY2: --force writes it all the same.\n"},
    {"ImportDryRun", Writer::Import, detailed1080Json(120), true, false, "DISPLAY2", ExitOutsideMonitor, 0,
     "1920x1080@120 detailed: cannot be added; outside the monitor's limits on DISPLAY2\n"
     "Dry run: nothing written. Whether the driver accepts each override is known only when writing.\n",
     "%s\nWould not be written to DISPLAY2: --force writes it all the same.\n"},
    {"ImportForced", Writer::Import, detailed1080Json(120), false, true, "", ExitSuccess, 2,
     "1920x1080@120 detailed: adding to DISPLAY1, DISPLAY2\nDISPLAY1: written\nDISPLAY2: written\n",
     "%s; written all the same (--force)\n"},
};

TEST_P(CtlPerDisplayMonitors, WritesWhereTheMonitorTakesItAndRefusesWhereNot)
{
    const PerDisplayCase &c = GetParam();
    commands.setForce(c.force);
    if (*c.onlyDisplay) {
        ASSERT_TRUE(commands.selectDisplay(c.onlyDisplay));
    }
    // A value that no row expects, so a writer that is missing from the switch fails the test.
    int status = -1;
    switch (c.writer) {
    case Writer::AddDetailed:
        status = commands.addDetailed(TestMonitors::timing1080(297000));
        break;
    case Writer::FromEdid:
        status = commands.addFromEdid(monitorOf1080At120(), c.dryRun);
        break;
    case Writer::Import: {
        BaselineOptions options;
        options.dryRun = c.dryRun;
        // The file display's name fits neither display, which does not matter here: names are not
        // matched, so DISPLAY1 and DISPLAY2 are both offered the overrides.
        status = commands.importFrom(writeFile("ctl-per-display.json", displaysJson(namedJson("ANY", c.fileOverrides))),
                                     options);
        break;
    }
    }
    EXPECT_EQ(status, c.exitCode);
    EXPECT_EQ(written().size(), c.writes);
    EXPECT_EQ(out.str(), c.out);
    std::string expectedErr = c.err;
    expectedErr.replace(expectedErr.find("%s"), 2, kRefusedOnDisplay2);
    EXPECT_EQ(err.str(), expectedErr);
}

INSTANTIATE_TEST_SUITE_P(Writers, CtlPerDisplayMonitors, testing::ValuesIn(kPerDisplayCases),
                         [](const testing::TestParamInfo<PerDisplayCase> &info) {
                             return std::string(info.param.name);
                         });

/* 3840x2160@60 by CVT reduced blanking v2, as edid-decode --cvt
 * w=3840,h=2160,fps=60,rb=2 gives it, the clock in the record's steps. */
VideoTiming reducedBlanking2For4K()
{
    // The formula gives 3920 x 2222 x 60 = 522614400 Hz. The record keeps steps of 10 kHz, so the
    // clock given here in kHz is 522610 and the rate it yields is slightly under 60 Hz.
    VideoTiming timing;
    timing.hTotal = 3920;
    timing.hDisplay = 3840;
    timing.hSyncStart = 3848;
    timing.hSyncWidth = 32;
    timing.vTotal = 2222;
    timing.vDisplay = 2160;
    timing.vSyncStart = 2208;
    timing.vSyncWidth = 8;
    timing.pixelClock = 522610;
    return timing;
}

using DisplayTiming::Standard;

// A request with a rate in whole hertz, the kind that the driver's own standards can take. The
// other switches keep their defaults and are set by the small helpers below.
TimingRequest request(int32_t width, int32_t height, int32_t rate, Standard standard)
{
    TimingRequest wanted;
    wanted.mode = {width, height, rate};
    wanted.standard = standard;
    return wanted;
}

/* timing --monitor --json carries the verdict the text form prints, and
 * ends as the text form does. */
TEST(CtlTimingMonitor, TheJsonCarriesTheVerdict)
{
    struct Case {
        DisplayMonitor monitor;
        int rate;
        int exitCode;
        const char *verdict;
        const char *text;
    };
    // The three cases are a monitor that takes the mode, one that does not and one that is not
    // known. The last is no refusal: the exit code stays at success, and the verdict has a word of
    // its own so that a script does not mistake it for a fit.
    for (const Case &c :
         {Case{TestMonitors::upTo144Hz(), 60, ExitSuccess, "takes",
               "the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: fits"},
          Case{TestMonitors::upTo144Hz(), 165, ExitOutsideMonitor, "refuses",
               "does not fit: needs 165 Hz; the monitor takes 48-144 Hz"},
          Case{TestMonitors::withoutEdid(), 165, ExitSuccess, "notChecked", "not known (the system gives no EDID for it)"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(TimingCommands(out, err).timing(request(1920, 1080, c.rate, Standard::CvtReducedBlanking2),
                                                  TimingOutput::Json, &c.monitor),
                  c.exitCode)
            << err.str();
        const nlohmann::json document = nlohmann::json::parse(out.str());
        // Scripts rely on the version to read the document, so it has to be present along with the
        // verdict. The text beside it is the same sentence the text form prints after "Monitor:".
        EXPECT_EQ(document.at("version"), kTimingVersion);
        EXPECT_EQ(document.at("monitorCheck").at("verdict"), c.verdict) << out.str();
        EXPECT_EQ(document.at("monitorCheck").at("text"), c.text) << out.str();
    }
}

/* timing --monitor: the verdict on the record's timing, and 18 where the
 * monitor does not take it. */
TEST(CtlTimingMonitor, SaysWhetherTheMonitorTakesIt)
{
    const DisplayMonitor monitor = TestMonitors::upTo144Hz();
    struct Case {
        int rate;
        int exitCode;
        const char *line;
    };
    // At 165 Hz the rate is the one limit exceeded, so it is the one named; the line rate and the
    // clock stay below the monitor's 230 kHz and 600 MHz.
    for (const Case &c : {Case{60, ExitSuccess, "  Monitor: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: "
                                                "fits\n"},
                          Case{165, ExitOutsideMonitor, "  Monitor: does not fit: needs 165 Hz; the monitor takes "
                                                        "48-144 Hz\n"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(TimingCommands(out, err).timing(request(1920, 1080, c.rate, Standard::CvtReducedBlanking2),
                                                  TimingOutput::Text, &monitor),
                  c.exitCode)
            << err.str();
        EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str();
    }
}

// A request whose rate is a fraction, such as 24000/1001 for 23.976 Hz. With exact set, the totals
// may move away from the standard's so that the clock in the record's steps comes closer to the
// rate.
TimingRequest rated(int32_t width, int32_t height, DisplayTiming::FrameRate rate, Standard standard, bool exact)
{
    TimingRequest wanted;
    wanted.mode = RatedModeText{width, height, rate};
    wanted.standard = standard;
    wanted.exactRate = exact;
    return wanted;
}

/* add --exact-rate writes the timing timing --exact-rate shows, and the
 * driver's record holds the rate within its whole hertz. */
TEST_F(CtlOnFake, AddByExactRateWritesTheExactTiming)
{
    TimingCommands timing(out, err);
    EXPECT_EQ(timing.add(commands, rated(1920, 1080, {24000, 1001}, Standard::CvtReducedBlanking2, true)),
              ExitSuccess)
        << err.str();
    const std::vector<ModeTimingRecord> records = written();
    ASSERT_EQ(records.size(), 1u);
    // The exact timing has 2040 x 1102 pixels in total, where the standard alone gives 2000 x
    // 1095. Its 5390 steps are 53.90 MHz, which makes 23.976015 Hz, while the record's rate field
    // holds the nearest whole number, 24.
    const DetailedTimingRecord &t = records[0].detailedTiming;
    EXPECT_EQ(records[0].refreshRate, 24);
    EXPECT_EQ(t.hTotal, 2040);
    EXPECT_EQ(t.vTotal, 1102);
    EXPECT_EQ(t.hSyncStart, 1928);
    EXPECT_EQ(t.vSyncStart, 1081);
    EXPECT_EQ(t.pixelClock, 5390);
}

/* The driver computes its standards from whole hertz and its own clock:
 * a rate it cannot take, or a clock it would not keep, is refused before
 * anything is written. */
TEST_F(CtlOnFake, AddByADriversStandardRefusesWhatTheDriverCannotTake)
{
    struct Case {
        TimingRequest request;
        const char *err;
    };
    // The first two fail because the rate is not whole: 2997/50 is 59.94, and 24000/1001 has no
    // short decimal form and is repeated as a fraction. The third is a whole 60 Hz but asks for an
    // exact clock, which the driver would choose for itself.
    const Case cases[] = {
        {rated(1920, 1080, {2997, 50}, Standard::Cvt, false),
         "1920x1080@59.94: the driver computes cvt from whole hertz; 59.94 is not whole: use --standard cvt-rb2 or "
         "a detailed timing\n"},
        {rated(3840, 2160, {24000, 1001}, Standard::Gtf, false),
         "3840x2160@24000/1001: the driver computes gtf from whole hertz; 24000/1001 is not whole: use --standard "
         "cvt-rb2 or a detailed timing\n"},
        {rated(1920, 1080, {60, 1}, Standard::Dmt, true),
         "--exact-rate: the driver computes dmt itself and chooses its own clock; use --standard cvt-rb2 or a "
         "detailed timing\n"},
    };
    for (const Case &c : cases) {
        // Each case gets its own error stream, so that a message is compared alone and not after
        // those of the cases before it.
        std::ostringstream refusal;
        TimingCommands timing(out, refusal);
        EXPECT_EQ(timing.add(commands, c.request), ExitUsage);
        EXPECT_EQ(refusal.str(), c.err);
    }
    EXPECT_TRUE(written().empty());
}

TEST_F(CtlOnFake, AddByReducedBlankingWritesAddDetailedsRecord)
{
    TimingCommands timing(out, err);
    EXPECT_EQ(timing.add(commands, request(3840, 2160, 60, Standard::CvtReducedBlanking2)), ExitSuccess) << err.str();
    // The same mode is added a second time, and DISPLAY1 is written again although it holds it by
    // now. Import and the additions from an EDID leave out what is held; a plain add does not, and
    // that gives the two records to compare.
    EXPECT_EQ(commands.addDetailed(timingOf(reducedBlanking2For4K())), ExitSuccess);
    const std::vector<ModeTimingRecord> records = written();
    ASSERT_EQ(records.size(), 2u);
    const ModeTimingRecord &record = records[0];
    EXPECT_EQ(record.timingStandard, StandardDetailed);
    EXPECT_EQ(record.possibleStandards, 0);
    EXPECT_EQ(record.width, 3840);
    EXPECT_EQ(record.height, 2160);
    EXPECT_EQ(record.refreshRate, 60);
    const DetailedTimingRecord &t = record.detailedTiming;
    EXPECT_EQ(t.size, kDetailedTimingSize);
    EXPECT_EQ(t.timingFlags, TimingFlagProgressive);
    EXPECT_EQ(t.hTotal, 3920);
    EXPECT_EQ(t.hDisplay, 3840);
    EXPECT_EQ(t.hSyncStart, 3848);
    EXPECT_EQ(t.hSyncWidth, 32);
    EXPECT_EQ(t.vTotal, 2222);
    EXPECT_EQ(t.vDisplay, 2160);
    EXPECT_EQ(t.vSyncStart, 2208);
    EXPECT_EQ(t.vSyncWidth, 8);
    // 522610 kHz in steps of 10. The rest of the formula's 522614.4 kHz is dropped.
    EXPECT_EQ(t.pixelClock, 52261);
    // Byte for byte what add-detailed writes for the same values.
    EXPECT_EQ(fake.callsOf("Vrel_Display_ModeTimingOverride_Set")[0].bytes,
              fake.callsOf("Vrel_Display_ModeTimingOverride_Set")[1].bytes);
    EXPECT_EQ(out.str(),
              "DISPLAY1: written\nDISPLAY2: skipped, no room for another override\n"
              "DISPLAY1: written\nDISPLAY2: skipped, no room for another override\n");
}

// A request that can be turned down from its numbers alone, without asking a display or the
// driver. The message is compared as a whole.
struct UnwritableTiming {
    const char *name;
    TimingRequest request;
    int exitCode;
    const char *message;
};

class CtlUnwritableTiming : public CtlOnFake, public testing::WithParamInterface<UnwritableTiming> {};

TEST_P(CtlUnwritableTiming, IsRefusedWithItsNumbersAndWritesNothing)
{
    TimingCommands timing(out, err);
    EXPECT_EQ(timing.add(commands, GetParam().request), GetParam().exitCode);
    EXPECT_EQ(fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
    // Nothing about the displays is printed, not even that DISPLAY2 has no room: the request is
    // refused before they are looked at.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), GetParam().message);
}

// Works on a copy and returns it, so that it can be wrapped around a request inside a table.
TimingRequest videoOptimized(TimingRequest wanted)
{
    wanted.videoOptimized = true;
    return wanted;
}

// The limit of 655.35 MHz is what 16 bits of 10 kHz steps can hold, 65535 of them. A timing the
// standard allows but the record cannot hold is a failed command, while a request the standard
// itself does not serve is a usage error.
INSTANTIATE_TEST_SUITE_P(
    Requests, CtlUnwritableTiming,
    testing::Values(UnwritableTiming{"ClockBeyondTheRecord", request(3840, 2160, 120, Standard::CvtReducedBlanking2),
                                     ExitCommandFailed,
                                     "3840x2160@120 by cvt-rb2 needs 1075.80 MHz; the driver's record holds at most "
                                     "655.35 MHz.\nNothing was written.\n"},
                    UnwritableTiming{"ReducedBlanking1BeyondTheRecordToo",
                                     request(3840, 2160, 120, Standard::CvtReducedBlanking), ExitCommandFailed,
                                     "3840x2160@120 by cvt-rb needs 1097.75 MHz; the driver's record holds at most "
                                     "655.35 MHz.\nNothing was written.\n"},
                    UnwritableTiming{"RateTheFormulaDoesNotServe",
                                     request(1920, 1080, 10, Standard::CvtReducedBlanking), ExitUsage,
                                     "1920x1080@10 by cvt-rb: the refresh rate must be 20 to 1000 Hz\n"},
                    UnwritableTiming{"VideoOptimizedOnTheDriversStandard",
                                     videoOptimized(request(1920, 1080, 60, Standard::Cvt)), ExitUsage,
                                     "--video-optimized: only reduced blanking v2 (cvt-rb2) has a video-optimized "
                                     "timing\n"}),
    [](const testing::TestParamInfo<UnwritableTiming> &info) { return std::string(info.param.name); });

/* What an add refused by the driver is told: the numbers, and a standard
 * only where its timing is within an override the display took, so that
 * the hint leads to no second refusal. */
struct RefusalCase {
    const char *name;
    // The override that is held shows what the display has been able to take so far. The hint
    // compares its clock and line rate with what the refused mode needs.
    int heldWidth; /* 0: the display holds nothing; else cvt-rb2 at 60 Hz */
    int heldHeight;
    TimingRequest request;
    const char *err;
};

class CtlRefusal : public CtlOnFake, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CtlRefusal, NamesTheNumbersAndAStandardOnlyWhereItLeadsSomewhere)
{
    const RefusalCase &c = GetParam();
    if (c.heldWidth > 0) {
        // The timing is passed on as the record would hold it, with its clock in whole steps, so
        // what the display holds later equals what was written here.
        const DisplayTiming::TimingResult held =
            DisplayTiming::computeTiming(Standard::CvtReducedBlanking2, c.heldWidth, c.heldHeight, 60);
        ASSERT_TRUE(held.ok) << held.error;
        ASSERT_EQ(commands.addDetailed(DisplayTiming::asRecorded(held.timing)), ExitSuccess);
    }
    err.str("");
    // Set after the held override has been written, so that the refusal meets the add under test.
    // The error stream is cleared first for the same reason.
    fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", {-3});
    EXPECT_EQ(TimingCommands(out, err).add(commands, c.request), ExitCommandFailed);
    EXPECT_EQ(err.str(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Hints, CtlRefusal,
    testing::Values(
        RefusalCase{"NothingHeldNothingNamed", 0, 0, request(3840, 2160, 60, Standard::Gtf),
                    "Could not add video mode!\n3840x2160@60 by gtf needs a pixel clock of 712.34 MHz and a line "
                    "rate of 134.100 kHz; the driver does not say which of its limits the mode exceeds\n"},
        RefusalCase{"AStandardWithinWhatIsHeld", 3840, 2160, request(3840, 2160, 60, Standard::Gtf),
                    "Could not add video mode!\n3840x2160@60 by gtf needs a pixel clock of 712.34 MHz and a line "
                    "rate of 134.100 kHz; try --standard cvt-rb2 (522.61 MHz): the display holds an override of "
                    "522.61 MHz and 133.319 kHz\n"},
        RefusalCase{"NoStandardWithinWhatIsHeld", 1920, 1080, request(3840, 2160, 60, Standard::Gtf),
                    "Could not add video mode!\n3840x2160@60 by gtf needs a pixel clock of 712.34 MHz and a line "
                    "rate of 134.100 kHz; no standard brings it within the overrides the display holds (at most "
                    "133.32 MHz and 66.660 kHz): a lower refresh rate or size may be needed\n"},
        RefusalCase{"TheRateIsTheProblem", 1920, 1080, request(1280, 720, 30, Standard::Gtf),
                    "Could not add video mode!\n1280x720@30 by gtf needs a pixel clock of 33.78 MHz and a line rate "
                    "of 21.990 kHz; the display holds an override of 133.32 MHz and 66.660 kHz, so the refresh "
                    "rate or the size is what the driver refuses, not the clock\n"},
        RefusalCase{"TheSmallestHasNoneSmaller", 1920, 1080, request(3840, 2160, 60, Standard::CvtReducedBlanking2),
                    "Could not add detailed timing!\n3840x2160@60 by cvt-rb2 needs a pixel clock of 522.61 MHz and "
                    "a line rate of 133.320 kHz; no standard brings it within the overrides the display holds (at "
                    "most 133.32 MHz and 66.660 kHz): a lower refresh rate or size may be needed\n"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// A modeline as pasted text, with what must come of it: either a written override with these
// values, or a refusal that names the field.
struct ModelineCase {
    const char *name;
    std::string text;
    int exitCode;
    const char *message; /* the start of what is printed on err: notes, a refusal */
    uint16_t clockSteps; /* 0: nothing written */
    int16_t vSyncStart;
    int32_t refreshRate;
    bool interlaced;
};

class CtlModeline : public CtlOnFake, public testing::WithParamInterface<ModelineCase> {};

TEST_P(CtlModeline, IsWrittenAsADetailedOverrideOrRefusedNamingThePlace)
{
    // The same test covers both outcomes. A row with no clock steps expects that nothing was
    // written and ends early; the others go on to compare the one record, which DISPLAY1 receives.
    const ModelineCase &c = GetParam();
    TimingCommands timing(out, err);
    EXPECT_EQ(timing.addModeline(commands, c.text), c.exitCode) << err.str();
    EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
    // Standard output carries the outcome per display and nothing else.
    EXPECT_EQ(out.str().find("Note:"), std::string::npos) << out.str();
    const std::vector<ModeTimingRecord> records = written();
    if (c.clockSteps == 0) {
        EXPECT_TRUE(records.empty());
        return;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].timingStandard, StandardDetailed);
    EXPECT_EQ(records[0].detailedTiming.pixelClock, c.clockSteps);
    EXPECT_EQ(records[0].detailedTiming.vSyncStart, c.vSyncStart);
    EXPECT_EQ(records[0].refreshRate, c.refreshRate);
    EXPECT_EQ(records[0].detailedTiming.timingFlags, c.interlaced ? TimingFlagInterlaced : TimingFlagProgressive);
}

// The interlaced row gives 74.25 MHz over 2200 x 1125, so 30 whole frames a second, and that is
// the rate recorded. Errors in the text are usage errors and name the field by its number, counted
// from the clock as 1. HugeClock is well formed and fails later, because the driver's record
// cannot hold it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CtlModeline,
    testing::Values(
        ModelineCase{"AsCvtPrintsIt",
                     "# 1920x1080 59.96 Hz (CVT 2.07M9) hsync: 67.16 kHz; pclk: 173.00 MHz\n"
                     "Modeline \"1920x1080_60.00\"  173.00  1920 2048 2248 2576  1080 1083 1088 1120 -hsync +vsync\n",
                     ExitSuccess,
                     "Note: the sync polarities (-hsync +vsync) are dropped: the driver's record has none.\n", 17300,
                     1083, 60, false},
        ModelineCase{"AsEdidDecodePrintsIt",
                     "Modeline \"3840x2160_60.00\" 522.614 3840 3848 3880 3920 2160 2208 2216 2222 +HSync -VSync",
                     ExitSuccess,
                     "Note: the clock 522.614 MHz is rounded to 522.61 MHz: the driver's record holds it in 10 kHz "
                     "steps.\nNote: the sync polarities",
                     52261, 2208, 60, false},
        ModelineCase{"InterlacedWithoutKeywordOrName", "74.25 1920 2008 2052 2200 1080 1084 1094 1125 Interlace",
                     ExitSuccess, "", 7425, 1084, 30, true},
        ModelineCase{"SeveralWithoutAName",
                     "Modeline \"a\" 173.00 1920 2048 2248 2576 1080 1083 1088 1120\n"
                     "Modeline \"b\" 141.50 1920 2032 2232 2544 1080 1083 1088 1114\n",
                     ExitUsage, "modeline: 2 modelines given: \"a\", \"b\"; --name NAME picks one\n", 0, 0, 0, false},
        ModelineCase{"MissingFields", "173.00 1920 2048 2248 2576 1080 1083 1088", ExitUsage,
                     "modeline: the modeline ends before vtotal (field 9)", 0, 0, 0, false},
        ModelineCase{"SyncEndBeforeStart", "173.00 1920 2248 2048 2576 1080 1083 1088 1120", ExitUsage,
                     "modeline: hsyncend (field 4): 2048 must come after hsyncstart 2248", 0, 0, 0, false},
        ModelineCase{"Negative", "173.00 1920 2048 2248 2576 1080 -1083 1088 1120", ExitUsage,
                     "modeline: vsyncstart (field 7): -1083 is negative", 0, 0, 0, false},
        ModelineCase{"DoubleScan", "Modeline \"320x200\" 12.59 320 336 384 400 200 206 207 224 DoubleScan", ExitUsage,
                     "modeline: flag 'DoubleScan'", 0, 0, 0, false},
        ModelineCase{"NameBeyondTheLimit",
                     "Modeline \"" + std::string(DisplayTiming::kMaxModelineNameLength + 1, 'x')
                         + "\" 173.00 1920 2048 2248 2576 1080 1083 1088 1120",
                     ExitUsage, "modeline: the mode name is longer than 255 bytes, the most a modeline's name may have\n",
                     0, 0, 0, false},
        ModelineCase{
            "HugeClock", "900 1920 2048 2248 2576 1080 1083 1088 1120", ExitCommandFailed,
            "modeline: needs 900.00 MHz; the driver's record holds at most 655.35 MHz.\nNothing was written.\n", 0, 0,
            0, false}),
    [](const testing::TestParamInfo<ModelineCase> &info) { return std::string(info.param.name); });

TEST_F(CtlOnFake, ListModelinesPrintsDetailedOverridesAndCommentsTheDriversOwn)
{
    // Gives DISPLAY1 a detailed override, the one kind whose timing is known in full and can be
    // printed as a modeline. DISPLAY2's overrides are the driver's own GTF ones and appear as
    // comments.
    ASSERT_EQ(commands.addDetailed(timingOf(reducedBlanking2For4K())), ExitSuccess);
    out.str("");
    TimingCommands timing(out, err);
    EXPECT_EQ(timing.listModelines(manager), ExitSuccess);
    const std::string text = out.str();
    EXPECT_EQ(text.rfind(std::string(kModelineNamesComment) + "\n# DISPLAY1\nModeline \"3840x2160@60\" 522.61  3840 3848 3880 3920  2160 2208 2216 2222\n"
                         "# DISPLAY2\n# 800x600@60 ",
                         0),
              0u)
        << text;
    // What it prints is read back as the same timing.
    const std::size_t line = text.find("Modeline");
    // Cuts out the one line from "Modeline" up to the line break, so that the parser is given just
    // what a user would copy.
    const DisplayTiming::ModelineResult read = DisplayTiming::parseModeline(
        text.substr(line, text.find('\n', line) - line));
    ASSERT_TRUE(read.ok) << read.error;
    DisplayTiming::Timing values;
    std::string problem;
    ASSERT_TRUE(detailedValues(read.timing, values, problem)) << problem;
    // The parser works in hertz and the timing here in kHz. Equality shows that two decimals of a
    // megahertz are enough to carry the record's 10 kHz steps without loss.
    EXPECT_EQ(values.pixelClockHz, uint64_t(reducedBlanking2For4K().pixelClock) * 1000);
    EXPECT_EQ(values.vSyncStart, reducedBlanking2For4K().vSyncStart);
}

// One request to the timing command with its complete output. No display is involved, so the
// fixture below has neither a fake library nor a manager.
struct TimingText {
    const char *name;
    TimingRequest request;
    int exitCode;
    const char *out;
    const char *err;
};

class CtlTimingText : public testing::TestWithParam<TimingText> {};

/* The rates come from the clock the record keeps (59.9995 Hz, where the
 * formula's clock gives 60.0000); a standard the driver computes says so. */
TEST_P(CtlTimingText, ShowsTheStandardsTimingAndWhatTheRecordKeeps)
{
    std::ostringstream out;
    std::ostringstream err;
    TimingCommands timing(out, err);
    EXPECT_EQ(timing.timing(GetParam().request, TimingOutput::Text), GetParam().exitCode);
    EXPECT_EQ(out.str(), GetParam().out);
    EXPECT_EQ(err.str(), GetParam().err);
}

// Sets the flag on a copy, like videoOptimized above. The standards refuse it, so it serves to
// check that refusal.
TimingRequest interlaced(TimingRequest wanted)
{
    wanted.interlaced = true;
    return wanted;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CtlTimingText,
    testing::Values(
        TimingText{"ReducedBlanking2", request(3840, 2160, 60, Standard::CvtReducedBlanking2), ExitSuccess,
                   "3840x2160@60 by cvt-rb2\n"
                   "  Horizontal: 3840 displayed, sync start 3848, sync width 32 pixels, total 3920, sync polarity "
                   "positive\n"
                   "  Vertical: 2160 displayed, sync start 2208, sync width 8 lines, total 2222, sync polarity "
                   "negative\n"
                   "  Pixel clock: 522.614 MHz by the formula, 522.61 MHz in the driver's record (10 kHz steps)\n"
                   "  Refresh rate: 59.9995 Hz, line rate: 133.319 kHz (from the record's clock)\n"
                   "  Rate reached: 59.999495 Hz (60 Hz asked: -8.42 ppm)\n"
                   "  Fits the driver's record: the record holds it; the monitor may still refuse it.\n",
                   ""},
        // The standard's clock in the record's steps lands 48 ppm fast;
        // other totals near the standard's land within a millionth.
        TimingText{"VideoRate", rated(1920, 1080, {24000, 1001}, Standard::CvtReducedBlanking2, false),
                   ExitSuccess,
                   "1920x1080@24000/1001 by cvt-rb2\n"
                   "  Horizontal: 1920 displayed, sync start 1928, sync width 32 pixels, total 2000, sync polarity "
                   "positive\n"
                   "  Vertical: 1080 displayed, sync start 1081, sync width 8 lines, total 1095, sync polarity "
                   "negative\n"
                   "  Pixel clock: 52.507 MHz by the formula, 52.51 MHz in the driver's record (10 kHz steps)\n"
                   "  Refresh rate: 23.9772 Hz, line rate: 26.255 kHz (from the record's clock)\n"
                   "  Rate reached: 23.977169 Hz (24000/1001 Hz asked: +47.75 ppm)\n"
                   "  Fits the driver's record: the record holds it; the monitor may still refuse it.\n",
                   ""},
        TimingText{"ExactVideoRate", rated(1920, 1080, {24000, 1001}, Standard::CvtReducedBlanking2, true),
                   ExitSuccess,
                   "1920x1080@24000/1001 by cvt-rb2\n"
                   "  Horizontal: 1920 displayed, sync start 1928, sync width 32 pixels, total 2040, sync polarity "
                   "positive\n"
                   "  Vertical: 1080 displayed, sync start 1081, sync width 8 lines, total 1102, sync polarity "
                   "negative\n"
                   "  Pixel clock: 53.900 MHz by the formula, 53.90 MHz in the driver's record (10 kHz steps)\n"
                   "  Refresh rate: 23.976 Hz, line rate: 26.422 kHz (from the record's clock)\n"
                   "  Rate reached: 23.976015 Hz (24000/1001 Hz asked: -0.37 ppm)\n"
                   "  Fits the driver's record: the record holds it; the monitor may still refuse it.\n",
                   ""},
        TimingText{"BeyondTheRecord", request(3840, 2160, 60, Standard::Gtf), ExitCommandFailed,
                   "3840x2160@60 by gtf\n"
                   "  Horizontal: 3840 displayed, sync start 4152, sync width 424 pixels, total 5312, sync polarity "
                   "negative\n"
                   "  Vertical: 2160 displayed, sync start 2161, sync width 3 lines, total 2235, sync polarity "
                   "positive\n"
                   "  Pixel clock: 712.339 MHz by the formula, more than the driver's record holds\n"
                   "  Refresh rate: 60 Hz, line rate: 134.100 kHz (from the formula's clock)\n"
                   "  Rate reached: 59.999983 Hz (60 Hz asked: -0.28 ppm)\n"
                   "  Does not fit the driver's record: needs 712.34 MHz; the driver's record holds at most "
                   "655.35 MHz; try --standard cvt-rb2 (522.61 MHz)\n"
                   "The driver computes its own timing for gtf; this is what the standard gives.\n",
                   ""},
        TimingText{"Interlaced", interlaced(request(1920, 1080, 60, Standard::CvtReducedBlanking)), ExitUsage, "",
                   "--interlaced: the standards' interlaced timings are not computed; an interlaced mode is added "
                   "with add-detailed --interlaced, add-modeline, or --vic for an interlaced CTA-861 format\n"},
        TimingText{"NotInDmt", request(1920, 1080, 61, Standard::Dmt), ExitUsage, "",
                   "1920x1080@61 by dmt: DMT defines no 1920x1080 at 61 Hz\n"}),
    [](const testing::TestParamInfo<TimingText> &info) { return std::string(info.param.name); });

// A request together with the one exit code that all output forms must give for it.
struct TimingFormCase {
    const char *name;
    TimingRequest request;
    int exitCode;
};

class CtlTimingExitCode : public testing::TestWithParam<std::tuple<TimingFormCase, TimingOutput>> {};

/* Whether the record holds the timing is one answer, whatever the form. */
TEST_P(CtlTimingExitCode, IsTheSameInEveryOutputForm)
{
    const TimingFormCase &c = std::get<0>(GetParam());
    std::ostringstream out;
    std::ostringstream err;
    TimingCommands timing(out, err);
    EXPECT_EQ(timing.timing(c.request, std::get<1>(GetParam())), c.exitCode) << out.str() << err.str();
    // Depending on the form, the reason for the failure is part of the output or goes to the error
    // stream, so both are searched.
    if (c.exitCode != ExitSuccess) {
        EXPECT_NE((out.str() + err.str()).find("the driver's record holds at most"), std::string::npos)
            << out.str() << err.str();
    }
}

std::string timingFormCaseName(const testing::TestParamInfo<std::tuple<TimingFormCase, TimingOutput>> &info)
{
    // The form's number picks its name, so the order here has to follow the order of the
    // enumerators. A new form needs an entry too, or the index would run past the end.
    const char *const forms[] = {"Text", "Json", "Modeline"};
    return std::string(std::get<0>(info.param).name) + forms[int(std::get<1>(info.param))];
}

// Combine pairs each request with each form, which makes nine tests.
INSTANTIATE_TEST_SUITE_P(
    Forms, CtlTimingExitCode,
    testing::Combine(
        testing::Values(TimingFormCase{"Fits", request(3840, 2160, 60, Standard::CvtReducedBlanking2), ExitSuccess},
                        TimingFormCase{"ClockBeyond", request(3840, 2160, 60, Standard::Gtf), ExitCommandFailed},
                        TimingFormCase{"ReducedClockBeyond", request(3840, 2160, 120, Standard::CvtReducedBlanking2),
                                       ExitCommandFailed}),
        testing::Values(TimingOutput::Text, TimingOutput::Modeline, TimingOutput::Json)),
    timingFormCaseName);

/* A verb as the program runs it, from its words; "FILE" stands for a file
 * that lists 1000x600@60 GTF, which the display lacks. */
struct VerbRun {
    const char *name;
    std::vector<std::string> words;
    // Also decides what is expected of the lock: a run that writes must hold it when the driver
    // starts, and one that does not must leave it free.
    bool writes; /* whether the run writes to the driver */
    int exitCode;
};

// Found by GoogleTest when it prints a parameter. Without it, the raw bytes of the struct would be
// printed in the names and messages of the tests.
void PrintTo(const VerbRun &run, std::ostream *os)
{
    *os << run.name;
}

// Each row has to do real work to be of use, so the writers are given something the display can
// take, and remove names the override it holds. Check ends as not compliant because the file's
// 1000x600 is missing on the display. Import appears twice, since its dry run reads the same table
// row but must not write.
const std::vector<VerbRun> kVerbRuns{
    {"NoVerb", {}, false, ExitSuccess},
    {"List", {"list"}, false, ExitSuccess},
    {"Timing", {"timing", "1920x1080@60"}, false, ExitSuccess},
    {"Standards", {"standards", "--vics"}, false, ExitSuccess},
    {"Edid", {"edid", "DISPLAY1"}, false, ExitBadEdid},
    {"Add", {"add", "1600x900@60", "--standard", "cvt"}, true, ExitSuccess},
    {"AddDetailed",
     {"add-detailed", "--pixel-clock", "25180", "--h-total", "800", "--h-display", "640", "--h-sync-start", "656",
      "--h-sync-width", "96", "--v-total", "525", "--v-display", "480", "--v-sync-start", "490", "--v-sync-width", "2"},
     true,
     ExitSuccess},
    {"AddModeline",
     {"add-modeline", "Modeline", "1920x1080_60.00", "173.00", "1920", "2048", "2248", "2576", "1080", "1083", "1088",
      "1120", "-hsync", "+vsync"},
     true,
     ExitSuccess},
    {"Remove", {"remove", "800x600@60"}, true, ExitSuccess},
    {"Apply", {"apply", "DISPLAY1", "1280x1024@60"}, true, ExitSuccess},
    {"Export", {"export", "FILE"}, false, ExitSuccess},
    {"Import", {"import", "FILE"}, true, ExitSuccess},
    {"ImportDryRun", {"import", "FILE", "--dry-run"}, false, ExitSuccess},
    {"Check", {"check", "FILE"}, false, ExitNotCompliant},
};

/* One display with room, holding 800x600@60, on the fake library and
 * the fake lock. */
class CtlVerbLock : public testing::TestWithParam<VerbRun> {
protected:
    void SetUp() override
    {
        FakeAdapter &adapter = fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
        FakeDisplay &display = fake.addDisplay(adapter, 0, "Arvel Panel 24");
        display.modes = {fakeMode(1920, 1080, 60.0f), fakeMode(1920, 1080, 60.0f), fakeMode(1280, 1024, 60.0f)};
        display.overrides = {fakeOverride(800, 600, 60)};
        // The hooks record whether the lock is held and then let the model do its work, so the
        // program behaves as it would without them. This one marks the moment the driver is
        // started.
        fake.hooks.Vrel_Main_Control_Create = [this](VrelAllocator allocator, int32_t connectedOnly) {
            heldAtStart = fakeLockHeld();
            return fake.model.Vrel_Main_Control_Create(allocator, connectedOnly);
        };
        // Both kinds of write, overrides here and mode switches below, are recorded in the same
        // list, so the test need not know which of them a verb uses.
        fake.hooks.Vrel_Display_ModeTimingOverride_Set = [this](int32_t adapter, int32_t display,
                                                                ModeTimingRecord *record, int32_t force) {
            heldWhileWriting.push_back(fakeLockHeld());
            return fake.model.Vrel_Display_ModeTimingOverride_Set(adapter, display, record, force);
        };
        fake.hooks.Vrel_Display_Modes_Set = [this](int32_t adapter, int32_t display, int32_t count, ModeRecord *list) {
            heldWhileWriting.push_back(fakeLockHeld());
            return fake.model.Vrel_Display_Modes_Set(adapter, display, count, list);
        };
    }

    // Runs the whole program from its words as a command line would, with the file's path put in
    // place of the word FILE. The program starts the driver itself, so no manager is set up in
    // this fixture.
    int run(std::vector<std::string> words)
    {
        const std::string file = writeFile("ctl-verb.json", overridesJson(gtfJson(1000)));
        std::replace(words.begin(), words.end(), std::string("FILE"), file);
        words.insert(words.begin(), "drellikctl");
        // The pointers refer to the strings in words, so nothing may be added to or removed from
        // that vector after this point.
        std::vector<const char *> argv;
        for (const std::string &word : words)
            argv.push_back(word.c_str());
        // apply's question is part of its write: a yes given with the
        // lock still held.
        const VerbConsole console{[this](int, std::string &line) {
                                      heldWhileWriting.push_back(fakeLockHeld());
                                      line = "y";
                                      return LineWait::Line;
                                  },
                                  [] {}, [] { return 0; }, [] {}};
        return CtlProgram("drellikctl", console, out, err).run(int(argv.size()), argv.data());
    }

    FakeDisplayLibrary fake;
    // Stays false when a verb never starts the driver, which is just what is expected of verbs
    // that do not write.
    bool heldAtStart = false;
    // One entry for each write to the driver and for each question that apply asks, telling
    // whether the lock was held at that moment.
    std::vector<bool> heldWhileWriting;
    std::ostringstream out;
    std::ostringstream err;
};

/* The lock comes from the verb's row alone: a writer holds it from before
 * the driver is started until it is done, a reader never takes it. */
TEST_P(CtlVerbLock, IsHeldForEveryWriteAndByWritersOnly)
{
    const VerbRun &verb = GetParam();
    EXPECT_EQ(run(verb.words), verb.exitCode) << out.str() << err.str();
    // Guards the check after it: with an empty list there would be no write without the lock
    // either, and a verb that had stopped writing would go unnoticed.
    EXPECT_EQ(!heldWhileWriting.empty(), verb.writes) << "whether the driver was written to\n" << out.str();
    EXPECT_EQ(std::count(heldWhileWriting.begin(), heldWhileWriting.end(), false), 0) << "writes without the lock";
    EXPECT_EQ(heldAtStart, verb.writes) << "whether the lock was held as the driver started";
    // The lock is given back by the time the program returns, whatever its exit code was.
    EXPECT_FALSE(fakeLockHeld());
}

INSTANTIATE_TEST_SUITE_P(Verbs, CtlVerbLock, testing::ValuesIn(kVerbRuns),
                         [](const testing::TestParamInfo<VerbRun> &info) { return std::string(info.param.name); });

/* So that a new verb is run above too, and its writes are seen there. */
TEST(CtlVerbTable, EveryVerbIsRunUnderTheLockTest)
{
    for (const CtlVerb &verb : ctlVerbs()) {
        // A verb counts as covered when some row starts with its name. The row without words is
        // passed over before its first word is looked at, as it has none.
        const bool run = std::any_of(kVerbRuns.begin(), kVerbRuns.end(),
                                     [&verb](const VerbRun &r) { return !r.words.empty() && r.words[0] == verb.name; });
        EXPECT_TRUE(run) << verb.name << " has no run in kVerbRuns";
    }
}

} // namespace
