/* SPDX-License-Identifier: MIT */
/*
 * The simulated driver's rules, without files or the C boundary: the
 * override list, the timing query, mode switching with its read-back, the
 * records it reports, and the configuration it accepts.
 */
#include "ReferenceTiming.h"
#include "SimBuiltInTopology.h"
#include "SimDriver.h"
#include "VrelRecords.h"
#include "timing/TimingStandard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>

namespace {

// Reads a whole file from VRELSIM_FIXTURE_DIR, a string literal the build has to define. A file
// that cannot be opened yields an empty text, not an error, so the trouble first shows where the
// text is parsed.
std::string fixtureText(const char *name)
{
    std::ifstream file(std::string(VRELSIM_FIXTURE_DIR) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives each test its own driver, built from two-heads.json. The tests have that file's contents
// written into them: one override and the start mode on display 0 of adapter 0, two displays on
// adapter 1, an inactive adapter 2. A change to the file means going through these numbers.
class DriverRules : public testing::Test {
protected:
    void SetUp() override
    {
        SimTopology topology;
        std::string error;
        // A failed ASSERT in SetUp() keeps the test body from running, so the tests may use driver
        // without checking it.
        ASSERT_TRUE(parseTopology(fixtureText("two-heads.json"), topology, error)) << error;
        driver = std::make_unique<SimDriver>(topology);
        ASSERT_TRUE(driver->resetState(error)) << error;
    }

    // Fetches the list through the driver's own query, for display 0 of adapter 0. It uses EXPECT
    // because the ASSERT macros work only in functions that return void.
    std::vector<ModeTimingRecord> overridesOfFirst()
    {
        std::vector<ModeTimingRecord> list;
        EXPECT_EQ(driver->overrides(0, 0, list), SimOk);
        return list;
    }

    std::unique_ptr<SimDriver> driver;
};

} // namespace

TEST_F(DriverRules, OverrideListHoldsTenReplacesAndDeletes)
{
    ASSERT_EQ(overridesOfFirst().size(), 1u); /* the configured DMT 1280x720 */
    // The rate is part of what identifies a mode, so each new rate adds an entry: starting from
    // one override, the rates 50 to 58 bring the list to ten. The size is asked for again before
    // each step, and a refused call ends the test instead of looping on.
    for (int32_t rate = 50; overridesOfFirst().size() < 10; ++rate)
        ASSERT_EQ(driver->setOverride(0, 0, standardOverrideRecord(StandardCvt, 1024, 768, rate)), SimOk) << rate;

    // The state as text serves as a snapshot. Equal texts before and after a call show that the
    // refusal left nothing behind.
    const std::string full = stateToText(driver->state());
    // 800x600 at 60 is not in the list and would need an eleventh place.
    EXPECT_EQ(driver->setOverride(0, 0, standardOverrideRecord(StandardGtf, 800, 600, 60)), SimListFull);
    EXPECT_EQ(stateToText(driver->state()), full);

    /* A mode that has an override is replaced in place, even in a full list. */
    ASSERT_EQ(driver->setOverride(0, 0, standardOverrideRecord(StandardGtf, 1024, 768, 50)), SimOk);
    const std::vector<ModeTimingRecord> replaced = overridesOfFirst();
    ASSERT_EQ(replaced.size(), 10u);
    // Entry 1 is 1024x768 at 50, the first one added after the configured override. It now carries
    // GTF instead of CVT but has kept its place.
    EXPECT_EQ(replaced[1].timingStandard, StandardGtf);
    EXPECT_EQ(replaced[1].refreshRate, 50);

    // StandardRemove is a command, not a timing: it deletes the entry with the same size and rate.
    // The configured override can be deleted like those added later.
    ASSERT_EQ(driver->setOverride(0, 0, standardOverrideRecord(StandardRemove, 1280, 720, 60)), SimOk);
    EXPECT_EQ(overridesOfFirst().size(), 9u);
    const std::string afterDelete = stateToText(driver->state());
    // The entry is already gone, so the same request now finds nothing and must leave the state
    // alone.
    EXPECT_EQ(driver->setOverride(0, 0, standardOverrideRecord(StandardRemove, 1280, 720, 60)), SimNotFound);
    EXPECT_EQ(stateToText(driver->state()), afterDelete);
}

TEST_F(DriverRules, StandardOverridesCarryTheComputedTiming)
{
    ASSERT_EQ(driver->setOverride(0, 0, standardOverrideRecord(StandardDmt, 1920, 1080, 60)), SimOk);
    ASSERT_EQ(driver->setOverride(0, 0, standardOverrideRecord(StandardCvt, 1680, 1050, 60)), SimOk);
    const std::vector<ModeTimingRecord> list = overridesOfFirst();
    // The configured override stays at entry 0; the two new ones follow in the order they were
    // set.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].detailedTiming.hTotal, 2200);
    EXPECT_EQ(list[1].detailedTiming.hSyncStart, 2008);
    // The record counts the clock in steps of 10 kHz, so 14850 means 148.5 MHz. VideoTiming, used
    // further down, counts in kHz and would hold 148500.
    EXPECT_EQ(list[1].detailedTiming.pixelClock, 14850);
    EXPECT_EQ(list[1].detailedTiming.timingFlags, TimingFlagProgressive);
    EXPECT_EQ(list[1].detailedTiming.size, kDetailedTimingSize);
    EXPECT_EQ(list[2].timingStandard, StandardCvt);
    EXPECT_EQ(list[2].detailedTiming.hDisplay, 1680);
    EXPECT_EQ(list[2].detailedTiming.vDisplay, 1050);
}

TEST_F(DriverRules, DetailedOverrideIsStoredAsGiven)
{
    ModeTimingRecord record = referenceTimingRecord();
    record.detailedTiming.reserved[2] = 7; /* words the driver owns */
    ASSERT_EQ(driver->setOverride(0, 0, record), SimOk);
    // A mode without an override is appended, so the new one is the last entry.
    const ModeTimingRecord stored = overridesOfFirst().back();
    record.detailedTiming.reserved[2] = 0;
    // Compares each byte, padding included. The record went in with 7 in the reserved word and
    // must come back with 0 there and nothing else changed.
    EXPECT_EQ(std::memcmp(&stored, &record, sizeof record), 0);
}

// One case for DriverRefusals: a record and the code with which setOverride() must turn it down.
struct Refusal {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char *name;
    ModeTimingRecord record;
    int32_t code;
};

/* GoogleTest prints a parameter it has no printer for as raw bytes,
 * padding included, which memory checkers rightly call uninitialised. */
void PrintTo(const Refusal &refusal, std::ostream *out)
{
    *out << refusal.name;
}

// Joins the fresh driver of DriverRules with one Refusal per test, so no case sees what another
// has set.
class DriverRefusals : public DriverRules, public testing::WithParamInterface<Refusal> {};

TEST_P(DriverRefusals, ChangeNothing)
{
    // Taken before the call, so that the test checks the untouched state as well as the code.
    const std::string before = stateToText(driver->state());
    EXPECT_EQ(driver->setOverride(0, 0, GetParam().record), GetParam().code);
    EXPECT_EQ(stateToText(driver->state()), before);
}

namespace {

// Starts from the valid reference timing and applies one change, so that a refusal can be laid to
// that change. The parameter is a plain function pointer, so the lambdas passed in must not
// capture anything.
ModeTimingRecord detailedWith(void (*change)(DetailedTimingRecord &))
{
    ModeTimingRecord record = referenceTimingRecord();
    change(record.detailedTiming);
    return record;
}

std::vector<Refusal> refusals()
{
    // SimBadArgument stands for a malformed request, SimNotSupported for a timing that is not
    // defined or does not add up, SimOutOfRange for one beyond the display's limits, and
    // SimNotFound for a delete without a target. The sync cases sit right at the edge: with the
    // 1080p figures used further down, 2008 + 193 is 2201, one past a total of 2200, and 1084 + 42
    // is 1126, one past 1125.
    return {
        {"DmtUndefinedMode", standardOverrideRecord(StandardDmt, 1000, 700, 60), SimNotSupported},
        {"UnknownStandard", standardOverrideRecord(0, 1024, 768, 60), SimBadArgument},
        {"StandardCodeOutOfTable", standardOverrideRecord(32, 1024, 768, 60), SimBadArgument},
        {"ZeroWidth", standardOverrideRecord(StandardCvt, 0, 768, 60), SimBadArgument},
        {"NegativeRate", standardOverrideRecord(StandardGtf, 1024, 768, -60), SimBadArgument},
        {"AboveVerticalRange", standardOverrideRecord(StandardCvt, 800, 600, 100), SimOutOfRange},
        {"BelowVerticalRange", standardOverrideRecord(StandardGtf, 1024, 768, 40), SimOutOfRange},
        {"AboveClockLimit", standardOverrideRecord(StandardDmt, 2560, 1600, 60), SimOutOfRange},
        {"AboveHorizontalRange", standardOverrideRecord(StandardDmt, 1600, 1200, 85), SimOutOfRange},
        {"HDisplayAtSyncStart", detailedWith([](DetailedTimingRecord &t) { t.hSyncStart = t.hDisplay; }),
         SimNotSupported},
        {"HSyncPastTotal", detailedWith([](DetailedTimingRecord &t) { t.hSyncWidth = 193; }), SimNotSupported},
        {"VDisplayAtSyncStart", detailedWith([](DetailedTimingRecord &t) { t.vSyncStart = 1080; }), SimNotSupported},
        {"VSyncPastTotal", detailedWith([](DetailedTimingRecord &t) { t.vSyncWidth = 42; }), SimNotSupported},
        {"NoClock", detailedWith([](DetailedTimingRecord &t) { t.pixelClock = 0; }), SimNotSupported},
        {"NegativeTotal", detailedWith([](DetailedTimingRecord &t) { t.hTotal = -2200; }), SimNotSupported},
        {"DeleteWithoutOverride", standardOverrideRecord(StandardRemove, 1920, 1200, 60), SimNotFound},
    };
}

} // namespace

// The lambda takes the last part of the test name from the case, as in
// Overrides/DriverRefusals.ChangeNothing/ZeroWidth.
INSTANTIATE_TEST_SUITE_P(Overrides, DriverRefusals, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(DriverRules, OverridesOfUnknownDisplaysAreRefused)
{
    // The record is the same valid one in all three calls, so only the adapter or display index
    // can be the reason for the refusal.
    EXPECT_EQ(driver->setOverride(9, 0, referenceTimingRecord()), SimBadAdapter);
    EXPECT_EQ(driver->setOverride(0, 5, referenceTimingRecord()), SimBadDisplay);
    EXPECT_EQ(driver->setOverride(2, 0, referenceTimingRecord()), SimBadDisplay); /* the inactive adapter has none */
}

TEST_F(DriverRules, TimingQueryAnswersOverrideThenStandardTiming)
{
    struct Query {
        // The record puts the height before the width: {720, 1280, 32, 60} asks for 1280x720 at
        // 60.
        ModeQueryRecord mode;
        int32_t result;
        // Compared only when the query succeeds; the zeros in the refused rows just fill the
        // table.
        int32_t standard;
        int16_t hTotal;
    };
    const Query queries[] = {
        {{720, 1280, 32, 60}, SimOk, StandardDmt, 1650},  /* the configured override */
        {{1200, 1920, 32, 60}, SimOk, StandardDmt, 2592}, /* supported, DMT defines it */
        {{1200, 1920, 32, 59}, SimOk, StandardDmt, 2592}, /* 59 is how 59.94 is reported */
        {{1000, 1600, 32, 60}, SimOk, StandardCvt, 2128}, /* supported, not a DMT mode */
        {{768, 1024, 32, 60}, SimNotSupported, 0, 0},     /* not a mode of this display */
        {{0, 0, 0, 0}, SimNotSupported, 0, 0},            /* a failed settings query */
    };
    for (const Query &query : queries) {
        // Names the row in a failure message, since all rows run through the same assertions.
        SCOPED_TRACE(std::to_string(query.mode.width) + "x" + std::to_string(query.mode.height) + "@"
                     + std::to_string(query.mode.refreshRate));
        ModeQueryRecord mode = query.mode;
        ModeTimingRecord answer{};
        ASSERT_EQ(driver->timingFor(0, 0, mode, answer), query.result);
        if (query.result != SimOk)
            continue;
        EXPECT_EQ(answer.timingStandard, query.standard);
        EXPECT_EQ(answer.detailedTiming.hTotal, query.hTotal);
        EXPECT_EQ(answer.width, query.mode.width);
    }

    // Until now 1920x1080 at 60 had no override. Once the reference record is set for it, the
    // query must return that record's detailed timing and not a computed standard one.
    ASSERT_EQ(driver->setOverride(0, 0, referenceTimingRecord()), SimOk);
    ModeTimingRecord answer{};
    ModeQueryRecord mode{1080, 1920, 32, 60};
    ASSERT_EQ(driver->timingFor(0, 0, mode, answer), SimOk);
    EXPECT_EQ(answer.timingStandard, StandardDetailed);
}

TEST_F(DriverRules, ModeSwitchReadsBackWhatTheDisplayRuns)
{
    std::vector<ModeRecord> before;
    // The list begins with the running mode, which is how the test sees a switch take effect:
    // entry 0 differs before and after.
    ASSERT_EQ(driver->modes(0, 0, before), SimOk);
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before[0].width, 1920);
    EXPECT_EQ(before[0].height, 1200);
    EXPECT_FLOAT_EQ(before[0].refreshRate, 59.94f); /* the configured start mode, as the display runs it */

    // Starts from a record the driver itself reported, so that the fields not set here keep their
    // reported values for the byte comparison below.
    ModeRecord wanted = before[0];
    wanted.width = 1280;
    wanted.height = 720;
    wanted.refreshRate = 60.0f;
    ASSERT_EQ(driver->setMode(0, 0, wanted), SimOk);

    std::vector<ModeRecord> after;
    ASSERT_EQ(driver->modes(0, 0, after), SimOk);
    EXPECT_EQ(after[0].width, 1280);
    EXPECT_EQ(after[0].height, 720);
    // The mode was asked for as 60 but runs at 59.94, and the read-back tells the running rate.
    EXPECT_FLOAT_EQ(after[0].refreshRate, 59.94f);
    /* Everything but the three fields the program writes reads back unchanged. */
    wanted.refreshRate = after[0].refreshRate;
    // The rate was copied from the read-back just above, because the requested 60 would differ
    // from 59.94 in its bytes.
    EXPECT_EQ(std::memcmp(&wanted, &after[0], sizeof wanted), 0);

    SimRunningMode settings;
    ASSERT_EQ(driver->settings("\\\\.\\DISPLAY1", settings), SimOk);
    EXPECT_EQ(settings.width, 1280);
    // The conversion cuts off the fraction, so 59.94 becomes 59; rounding would give 60.
    EXPECT_EQ(int32_t(settings.refreshRate), 59);

    /* Switching back by the rate the system reported finds the same mode. */
    wanted.width = 1920;
    wanted.height = 1200;
    wanted.refreshRate = 59.0f;
    ASSERT_EQ(driver->setMode(0, 0, wanted), SimOk);
    ASSERT_EQ(driver->modes(0, 0, after), SimOk);
    EXPECT_EQ(after[0].width, 1920);
    // The switch asked for 59 and lands on the mode that runs at 59.94, not on a rate of exactly
    // 59.
    EXPECT_FLOAT_EQ(after[0].refreshRate, 59.94f);
}

TEST_F(DriverRules, ModeSwitchToUnknownModeIsRefused)
{
    std::vector<ModeRecord> modes;
    ASSERT_EQ(driver->modes(0, 0, modes), SimOk);
    const std::string before = stateToText(driver->state());
    ModeRecord wanted = modes[0];
    // Three ways to miss: a size the display does not have, a known size at an unknown rate, and
    // no size at all.
    for (const SimMode &mode : {SimMode{1024, 768, 60}, SimMode{1920, 1200, 75}, SimMode{0, 0, 60}}) {
        wanted.width = mode.width;
        wanted.height = mode.height;
        wanted.refreshRate = float(mode.refreshRate);
        EXPECT_EQ(driver->setMode(0, 0, wanted), SimNotSupported);
    }
    // The size is still 0x0 from the last pass, which alone gave SimNotSupported. The different
    // code shows that a rate that is not a number is refused before any mode is looked up.
    wanted.refreshRate = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(driver->setMode(0, 0, wanted), SimBadArgument);
    EXPECT_EQ(stateToText(driver->state()), before);
}

TEST_F(DriverRules, RecordsCarryTheConfiguredDisplays)
{
    std::vector<DisplayRecord> records;
    ASSERT_EQ(driver->displayRecords(1, records), SimOk);
    ASSERT_EQ(records.size(), 2u);
    // Compares the whole word, so no other state bit may be set. This is the connected but
    // unmapped display that the settings query below passes over.
    EXPECT_EQ(records[0].stateBits, uint32_t(DisplayStateConnected));
    EXPECT_STREQ(records[0].monitorName, "");
    EXPECT_EQ(records[1].adapterIndex, 0); /* configured to name another adapter */
    EXPECT_STREQ(records[1].monitorName, "Orvane VX1905");

    /* The settings query skips the display that is not mapped. */
    SimRunningMode settings;
    ASSERT_EQ(driver->settings("\\\\.\\DISPLAY2", settings), SimOk);
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(driver->settings("\\\\.\\DISPLAY3", settings), SimNotFound); /* inactive */
    EXPECT_EQ(driver->settings("DISPLAY1", settings), SimNotFound);        /* names match whole */

    // -1 is neither of the two expected answers, so the 0 checked below must have been written by
    // the call.
    int32_t active = -1;
    ASSERT_EQ(driver->adapterActive(2, active), SimOk);
    EXPECT_EQ(active, 0);
    // The configuration has three adapters, so index 3 is the first past the end.
    EXPECT_EQ(driver->adapterActive(3, active), SimBadAdapter);

    std::vector<AdapterRecord> adapters(3);
    // The size is given in bytes and must have room for all adapters. A buffer for two of the
    // three is refused, not partly filled.
    EXPECT_EQ(driver->adapterRecords(adapters.data(), int32_t(2 * sizeof(AdapterRecord))), SimBadArgument);
    ASSERT_EQ(driver->adapterRecords(adapters.data(), int32_t(3 * sizeof(AdapterRecord))), SimOk);
    EXPECT_STREQ(adapters[1].deviceName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(adapters[2].adapterIndex, 2);
}

TEST(ConfigOverrides, DetailedOverridesAreListedAsTheProgramWritesThem)
{
    /* 1080i and 1080p with the same totals: the program names the
     * interlaced one by its frame rate. */
    const char *const text = R"({"adapters": [{"name": "a", "deviceName": "x", "displays": [{
        "currentMode": {"width": 1920, "height": 1080, "refreshRate": 60},
        "overrides": [
            {"standard": "detailed", "timing": {"hTotal": 2200, "hDisplay": 1920, "hSyncStart": 2008,
             "hSyncWidth": 44, "vTotal": 1125, "vDisplay": 1080, "vSyncStart": 1084, "vSyncWidth": 10,
             "pixelClockKHz": 74250, "interlaced": true}},
            {"standard": "detailed", "timing": {"hTotal": 2200, "hDisplay": 1920, "hSyncStart": 2008,
             "hSyncWidth": 44, "vTotal": 1125, "vDisplay": 1080, "vSyncStart": 1084, "vSyncWidth": 5,
             "pixelClockKHz": 148500}}]}]}]})";
    SimTopology topology;
    std::string error;
    ASSERT_TRUE(parseTopology(text, topology, error)) << error;
    SimDriver driver(topology);
    ASSERT_TRUE(driver.resetState(error)) << error;
    std::vector<ModeTimingRecord> list;
    ASSERT_EQ(driver.overrides(0, 0, list), SimOk);
    ASSERT_EQ(list.size(), 2u);

    // The same two timings as in the configuration text, in the order of the VideoTiming fields,
    // with the clock in kHz and the interlaced flag last.
    const VideoTiming written[] = {{2200, 1920, 2008, 44, 1125, 1080, 1084, 10, 74250, true},
                                   {2200, 1920, 2008, 44, 1125, 1080, 1084, 5, 148500, false}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        // Cleared first, because the comparison below looks at every byte of the record.
        ModeTimingRecord programs{};
        ASSERT_TRUE(buildDetailedOverride(timingOf(written[i]), programs));
        EXPECT_EQ(list[i].refreshRate, programs.refreshRate);
        // An override from the configuration must match, byte for byte, what
        // buildDetailedOverride() makes of the same timing; otherwise a configured override would
        // look different from one the program has set.
        EXPECT_EQ(std::memcmp(&list[i], &programs, sizeof programs), 0);
    }
    // Both timings have 2200 * 1125 = 2475000 pixels in a frame. 74250000 / 2475000 is 30 and
    // 148500000 / 2475000 is 60.
    EXPECT_EQ(list[0].refreshRate, 30);
    EXPECT_EQ(list[1].refreshRate, 60);
}

TEST(ExampleTopologies, FourKMonitorTakesTheModernModesWithSomeStandard)
{
    SimTopology topology;
    std::string error;
    // The example is read directly, as fixtureText() looks in another directory.
    std::ifstream file(std::string(VRELSIM_EXAMPLE_DIR) + "/4k-monitor.json");
    std::ostringstream text;
    text << file.rdbuf();
    ASSERT_TRUE(parseTopology(text.str(), topology, error)) << error;

    /* The first standard, in this order, whose override the driver keeps:
     * by standard code, then reduced blanking v1 and v2 computed by the
     * timing library and written as detailed timings. */
    const auto acceptedBy = [&](int width, int height, int rate) -> std::string {
        for (int32_t code : {int32_t(StandardCvt), int32_t(StandardGtf), int32_t(StandardDmt)}) {
            // Each attempt gets a driver of its own, so that nothing from an earlier attempt can
            // influence this one.
            SimDriver driver(topology);
            EXPECT_TRUE(driver.resetState(error)) << error;
            // The first success decides, so an answer also says that the standards before it were
            // refused.
            if (driver.setOverride(0, 0, standardOverrideRecord(code, width, height, rate)) == SimOk)
                return "code " + std::to_string(code);
        }
        for (auto standard :
             {DisplayTiming::Standard::CvtReducedBlanking, DisplayTiming::Standard::CvtReducedBlanking2}) {
            // A standard that cannot produce a timing for this mode is skipped like one the driver
            // refuses.
            const DisplayTiming::TimingResult computed = DisplayTiming::computeTiming(standard, width, height, rate);
            if (!computed.ok)
                continue;
            ModeTimingRecord record{};
            SimDriver driver(topology);
            EXPECT_TRUE(driver.resetState(error)) << error;
            // Two steps can fail here: the timing may not fit into a record, or the driver may
            // refuse the record.
            if (buildDetailedOverride(computed.timing, record) && driver.setOverride(0, 0, record) == SimOk)
                return DisplayTiming::standardName(standard);
        }
        // None of the modes below expects this answer; it would appear in the failure message if
        // every standard were refused.
        return "none";
    };
    /* CVT where its clock stays within 600 MHz; 4K at 60 needs 712.75. */
    EXPECT_EQ(acceptedBy(3840, 2160, 30), "code 1");
    EXPECT_EQ(acceptedBy(3840, 2160, 50), "code 1");
    // The three standard codes are refused first. Reduced blanking v1 spends fewer pixels on
    // blanking, so the same picture and rate need a lower clock.
    EXPECT_EQ(acceptedBy(3840, 2160, 60), "cvt-rb");
    EXPECT_EQ(acceptedBy(2560, 1440, 120), "cvt-rb");
    // DMT is tried after CVT and GTF, so this answer also means that the driver refused both of
    // those for the mode.
    EXPECT_EQ(acceptedBy(2560, 1600, 120), "code 4"); /* DMT's reduced-blanking mode */
    EXPECT_EQ(acceptedBy(3440, 1440, 100), "cvt-rb");
    EXPECT_EQ(acceptedBy(3840, 1600, 60), "code 1");
    EXPECT_EQ(acceptedBy(3840, 2400, 60), "cvt-rb");
    EXPECT_EQ(acceptedBy(1920, 1080, 120), "code 1");
}

// One faulty configuration and the message the parser must give for it.
struct ConfigError {
    // Used as the last part of the test name, so it must be unique and made up of letters, digits
    // and underscores.
    const char *name;
    const char *text;
    // Only a part of the message. It is searched for inside the full text, so the words around it
    // are free to change.
    const char *message;
};

// Needs no driver, since the parser must refuse these texts before one could be built.
class ConfigErrors : public testing::TestWithParam<ConfigError> {};

TEST_P(ConfigErrors, AreRefusedWithTheirPlace)
{
    SimTopology topology;
    std::string error;
    EXPECT_FALSE(parseTopology(GetParam().text, topology, error));
    // On failure the full message is printed, which shows what the parser reported instead.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Many of the expected parts begin with the path to the faulty member. In WrongType a number
// stands where a name belongs, and the message must point to config.adapters[0].name. The failures
// entries are checked too: an injected code of 0 would mean success, and call numbers below 1 are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Topology, ConfigErrors,
    testing::Values(
        ConfigError{"NotJson", "{ adapters: ", "not valid JSON"},
        ConfigError{"NoAdapters", "{}", "config.adapters: is missing"},
        ConfigError{"UnknownMember", R"({"adapters": [], "adaptors": []})", "config.adaptors: is not a known member"},
        ConfigError{"WrongType", R"({"adapters": [{"name": 5, "deviceName": "x"}]})",
                    "config.adapters[0].name: must be a string"},
        ConfigError{"DuplicateAdapter",
                    R"({"adapters": [{"index": 1, "name": "a", "deviceName": "x"},
                                     {"index": 1, "name": "b", "deviceName": "y"}]})",
                    "adapter index 1 is used twice"},
        ConfigError{"MissingMode", R"({"adapters": [{"name": "a", "deviceName": "x", "displays": [{}]}]})",
                    "config.adapters[0].displays[0].currentMode: is missing"},
        ConfigError{"BadStateFlag",
                    R"({"adapters": [{"name": "a", "deviceName": "x", "displays": [{"state": ["on"],
                        "currentMode": {"width": 640, "height": 480, "refreshRate": 60}}]}]})",
                    "may hold only"},
        ConfigError{"BadRange",
                    R"({"adapters": [{"name": "a", "deviceName": "x", "displays": [{"rangeLimits":
                        {"verticalHz": [85, 48]}, "currentMode": {"width": 640, "height": 480, "refreshRate": 60}}]}]})",
                    "the lower first"},
        ConfigError{"UnknownEntryPoint", R"({"adapters": [], "failures": [{"entryPoint": "Vrel_Nothing", "code": 1}]})",
                    "\"Vrel_Nothing\" is not an entry point"},
        ConfigError{"SuccessInjected",
                    R"({"adapters": [], "failures": [{"entryPoint": "Vrel_Display_Modes_Get", "code": 0}]})",
                    "must not be 0"},
        ConfigError{"FromCallZero",
                    R"({"adapters": [], "failures": [{"entryPoint": "Vrel_Display_Modes_Get", "code": 3,
                        "fromCall": 0}]})",
                    "fromCall: must lie between"},
        ConfigError{"UnknownStandard",
                    R"({"adapters": [{"name": "a", "deviceName": "x", "displays": [{"overrides": [{"standard": "xyz"}],
                        "currentMode": {"width": 640, "height": 480, "refreshRate": 60}}]}]})",
                    "must be \"cvt\""}),
    [](const testing::TestParamInfo<ConfigError> &info) { return std::string(info.param.name); });

TEST(ConfigDefaults, BuiltInTopologyIsTheWorkstationCard)
{
    const SimTopology topology = defaultTopology();
    // Four adapters, of which the first two are active.
    ASSERT_EQ(topology.adapters.size(), 4u);
    EXPECT_TRUE(topology.adapters[0].active);
    EXPECT_TRUE(topology.adapters[1].active);
    EXPECT_FALSE(topology.adapters[2].active);
    EXPECT_FALSE(topology.adapters[3].active);
    EXPECT_EQ(topology.adapters[0].deviceName, "\\\\.\\DISPLAY1");
    EXPECT_EQ(topology.adapters[1].deviceName, "\\\\.\\DISPLAY2");
    // All four share one name, so code that looks for a particular adapter cannot go by the name.
    for (const SimAdapter &adapter : topology.adapters)
        EXPECT_EQ(adapter.name, "Tarnix Quen Workstation Adapter");
    // at() throws if the adapter has no display, which fails the test instead of reading past the
    // end of the list.
    const SimRunningMode first = topology.adapters[0].displays.at(0).initialMode;
    const SimRunningMode second = topology.adapters[1].displays.at(0).initialMode;
    // Size and rate are compared as one SimMode. The rate is cut to a whole number first, so a
    // start rate of 59.94 would become 59 and fail.
    EXPECT_EQ(SimMode({first.width, first.height, int32_t(first.refreshRate)}), (SimMode{1920, 1200, 60}));
    EXPECT_EQ(SimMode({second.width, second.height, int32_t(second.refreshRate)}), (SimMode{1280, 1024, 60}));
}
