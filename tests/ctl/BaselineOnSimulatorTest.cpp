/* SPDX-License-Identifier: MIT */
/*
 * Baselines on the simulated driver, in process: the driver's own rules
 * (one override per mode, the monitors' ranges, its standard timings)
 * decide what a machine holds. Random machines, from a seed, hold every
 * kind of override; whatever one holds, its export must check clean on
 * it, and an exact import must leave another machine that can hold the
 * file clean, so that a second import writes nothing.
 */
#include "CtlCommands.h"
#include "ExitCodes.h"
#include "StartupChecks.h"
#include "TempStateDir.h"
#include "TimingCommands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using DisplayTiming::Standard;
using Json = nlohmann::json;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

/* A 4K-class monitor's range, and a desk panel's within it. */
Json rangeLimits(bool wide)
{
    return wide ? Json{{"verticalHz", {24, 144}}, {"horizontalKHz", {30, 300}}, {"maxPixelClockMHz", 600}}
                : Json{{"verticalHz", {48, 85}}, {"horizontalKHz", {30, 94}}, {"maxPixelClockMHz", 250}};
}

std::string topologyJson(const std::vector<bool> &wideDisplays)
{
    Json adapters = Json::array();
    for (std::size_t i = 0; i < wideDisplays.size(); ++i) {
        adapters.push_back({{"name", "Tarnix Quen Workstation Adapter"},
                            {"deviceName", "\\\\.\\DISPLAY" + std::to_string(i + 1)},
                            {"displays",
                             {{{"monitorName", wideDisplays[i] ? "Orvane UX3240" : "Orvane VX2710"},
                               {"currentMode", {{"width", 1920}, {"height", 1080}, {"refreshRate", 60}}},
                               {"rangeLimits", rangeLimits(wideDisplays[i])}}}}});
    }
    return Json{{"adapters", adapters}}.dump();
}

/* One simulated workstation: its topology and its state file. */
class Machine {
public:
    Machine(const TempStateDir &dir, const std::string &name, const std::vector<bool> &wideDisplays)
        : config(dir.write(name + "-topology.json", topologyJson(wideDisplays))), state(dir.path(name + "-state.json")),
          displays(int(wideDisplays.size()))
    {
    }

    /* One drellikctl command, started as the program starts. */
    Outcome run(const std::function<int(CtlCommands &)> &command, const std::string &display = "") const
    {
        setenv("TARNIX_VREL_SIM_CONFIG", config.c_str(), 1);
        setenv("TARNIX_VREL_SIM_STATE", state.c_str(), 1);
        TarnixDisplayModeManager manager;
        Outcome outcome;
        if (runStartupChecks(manager) != StartupRefusal::None) {
            ADD_FAILURE() << "the simulated driver did not start";
            return outcome;
        }
        std::ostringstream out;
        std::ostringstream err;
        CtlCommands commands(manager, out, err);
        if (!display.empty() && !commands.selectDisplay(display)) {
            ADD_FAILURE() << err.str();
            return outcome;
        }
        outcome.code = command(commands);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    std::string exported() const { return run([](CtlCommands &c) { return c.exportTo("-"); }).out; }

    std::string config;
    std::string state;
    int displays;
};

VideoTiming detailed(int16_t hTotal, int16_t hSyncStart, int16_t hSyncWidth, int16_t vTotal, int16_t vSyncStart,
                     int16_t vSyncWidth, uint32_t clockKHz, bool interlaced)
{
    VideoTiming timing;
    timing.hTotal = hTotal;
    timing.hDisplay = 1920;
    timing.hSyncStart = hSyncStart;
    timing.hSyncWidth = hSyncWidth;
    timing.vTotal = vTotal;
    timing.vDisplay = 1080;
    timing.vSyncStart = vSyncStart;
    timing.vSyncWidth = vSyncWidth;
    timing.pixelClock = clockKHz;
    timing.interlaced = interlaced;
    return timing;
}

/* Every way an override gets onto a display, several of them for one mode
 * (1920x1080@60 five ways, 3840x2160@60 and 1600x900@60 two each, 1080i's
 * 30 Hz frames two), so that displays come to hold different overrides of
 * one mode. */
using AddOverride = std::function<int(CtlCommands &)>;
std::vector<AddOverride> overrideKinds()
{
    const auto standard = [](int32_t w, int32_t h, int32_t r, Standard timedBy) -> AddOverride {
        return [=](CtlCommands &c) {
            std::ostringstream sink;
            return TimingCommands(sink, sink).add(c, TimingRequest{{w, h, r}, timedBy});
        };
    };
    const auto modeline = [](const char *text) -> AddOverride {
        return [=](CtlCommands &c) {
            std::ostringstream sink;
            return TimingCommands(sink, sink).addModeline(c, text);
        };
    };
    const auto timing = [](VideoTiming t) -> AddOverride { return [=](CtlCommands &c) { return c.addDetailed(timingOf(t)); }; };
    return {
        standard(1600, 900, 60, Standard::Cvt),
        standard(1600, 900, 60, Standard::Gtf),
        standard(1024, 768, 75, Standard::Dmt),
        standard(1280, 720, 60, Standard::Gtf),
        standard(1920, 1080, 60, Standard::Dmt),
        standard(1920, 1080, 60, Standard::Cvt),
        standard(1920, 1080, 60, Standard::CvtReducedBlanking2),
        standard(3840, 2160, 30, Standard::Cvt),
        standard(3840, 2160, 60, Standard::CvtReducedBlanking),
        standard(3840, 2160, 60, Standard::CvtReducedBlanking2),
        standard(2560, 1440, 120, Standard::CvtReducedBlanking2),
        timing(detailed(2200, 2008, 44, 1125, 1084, 5, 148500, false)),
        timing(detailed(2200, 2008, 44, 1125, 1084, 10, 74250, true)),
        modeline("Modeline \"1920x1080_60.00\"  173.00  1920 2048 2248 2576  1080 1083 1088 1120 -hsync +vsync"),
        modeline("74.25 1920 2008 2052 2200 1080 1084 1094 1125 Interlace"),
    };
}

/* Up to four kinds of override on each display; the driver refuses what
 * a monitor's range does not take, and a later one of a mode replaces
 * an earlier one, as on a real machine. */
void addRandomOverrides(const Machine &machine, std::mt19937 &random)
{
    const std::vector<AddOverride> kinds = overrideKinds();
    for (int display = 1; display <= machine.displays; ++display) {
        const int count = std::uniform_int_distribution<int>(0, 4)(random);
        for (int i = 0; i < count; ++i) {
            const AddOverride &add = kinds[std::uniform_int_distribution<std::size_t>(0, kinds.size() - 1)(random)];
            machine.run(add, "DISPLAY" + std::to_string(display));
        }
    }
}

std::vector<bool> randomDisplays(std::mt19937 &random)
{
    std::vector<bool> wide(std::uniform_int_distribution<std::size_t>(1, 3)(random));
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = std::bernoulli_distribution(0.6)(random);
    return wide;
}

/* Whether the file lists two different overrides of one mode: what no
 * display can be given when every display is given every override. */
bool twoOverridesOfAMode(const std::string &file)
{
    std::map<std::string, Json> byMode;
    const Json document = Json::parse(file);
    for (const Json &display : document.at("displays")) {
        for (const Json &listed : display.at("overrides")) {
            const std::string mode = listed.at("width").dump() + "x" + listed.at("height").dump() + "@"
                + listed.at("refreshRate").dump();
            const auto known = byMode.emplace(mode, listed);
            if (!known.second && known.first->second != listed)
                return true;
        }
    }
    return false;
}

int importFrom(const Machine &machine, const std::string &file, bool matchNames, Outcome *outcome = nullptr)
{
    BaselineOptions options;
    options.exact = true;
    options.matchNames = matchNames;
    const Outcome done = machine.run([&](CtlCommands &c) { return c.importFrom(file, options); });
    if (outcome)
        *outcome = done;
    return done.code;
}

Outcome checkAgainst(const Machine &machine, const std::string &file, bool matchNames, bool json = false)
{
    BaselineOptions options;
    options.exact = true;
    options.matchNames = matchNames;
    options.json = json;
    return machine.run([&](CtlCommands &c) { return c.check(file, options); });
}

/* Only what an import writes says "written" or "removed". */
bool wroteSomething(const Outcome &import)
{
    return import.out.find(": written") != std::string::npos || import.out.find(": removed") != std::string::npos;
}

constexpr unsigned kMachines = 40;

class BaselineSettles : public testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.valid()); }
    TempStateDir dir;
};

TEST_P(BaselineSettles, OnItsOwnMachineAndAfterAnExactImport)
{
    std::mt19937 random(GetParam());
    const std::vector<bool> displays = randomDisplays(random);
    const Machine source(dir, "source", displays);
    addRandomOverrides(source, random);
    const std::string text = source.exported();
    const std::string file = dir.write("baseline.json", text);
    SCOPED_TRACE(Json::parse(text).dump());
    const bool conflicting = twoOverridesOfAMode(text);

    const Outcome own = checkAgainst(source, file, true);
    EXPECT_EQ(own.code, ExitSuccess) << own.out << own.err;

    // The same monitors with overrides of their own: names matched, each
    // display takes its own list.
    const Machine named(dir, "named", displays);
    addRandomOverrides(named, random);
    Outcome imported;
    EXPECT_EQ(importFrom(named, file, true, &imported), ExitSuccess) << imported.out << imported.err;
    const Outcome checked = checkAgainst(named, file, true);
    EXPECT_EQ(checked.code, ExitSuccess) << checked.out << checked.err;
    Outcome again;
    EXPECT_EQ(importFrom(named, file, true, &again), ExitSuccess) << again.out << again.err;
    EXPECT_FALSE(wroteSomething(again)) << again.out;

    // Without names every display is given every override: wide monitors
    // hold them all, unless the file asks for two of one mode.
    const Machine wide(dir, "wide", std::vector<bool>(randomDisplays(random).size(), true));
    addRandomOverrides(wide, random);
    if (conflicting) {
        const std::string before = wide.exported();
        EXPECT_EQ(importFrom(wide, file, false), ExitBadFile);
        EXPECT_EQ(wide.exported(), before);
        EXPECT_EQ(checkAgainst(wide, file, false).code, ExitBadFile);
        EXPECT_EQ(checkAgainst(source, file, false).code, ExitBadFile);
        return;
    }
    EXPECT_EQ(importFrom(wide, file, false, &imported), ExitSuccess) << imported.out << imported.err;
    const Outcome wideChecked = checkAgainst(wide, file, false);
    EXPECT_EQ(wideChecked.code, ExitSuccess) << wideChecked.out << wideChecked.err;
    EXPECT_EQ(importFrom(wide, file, false, &again), ExitSuccess) << again.out << again.err;
    EXPECT_FALSE(wroteSomething(again)) << again.out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, BaselineSettles, testing::Range(1u, kMachines + 1));

/* The seeds hold both kinds of file, or the test above proves less than
 * it says. */
TEST(BaselineSeeds, GiveFilesWithAndWithoutTwoOverridesOfAMode)
{
    TempStateDir dir;
    ASSERT_TRUE(dir.valid());
    int conflicting = 0;
    for (unsigned seed = 1; seed <= kMachines; ++seed) {
        std::mt19937 random(seed);
        const Machine source(dir, "seed" + std::to_string(seed), randomDisplays(random));
        addRandomOverrides(source, random);
        conflicting += twoOverridesOfAMode(source.exported());
    }
    EXPECT_GT(conflicting, 2);
    EXPECT_LT(conflicting, int(kMachines) - 2);
}

/* The operator's case: two 4K displays, 3840x2160@60 by cvt-rb2 on one
 * and by cvt-rb on the other. */
class TwoTimingsOfOneMode : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.valid());
        for (const auto &[display, standard] : {std::pair{"DISPLAY1", Standard::CvtReducedBlanking2},
                                                std::pair{"DISPLAY2", Standard::CvtReducedBlanking}}) {
            const Outcome added = source.run(
                [standard = standard](CtlCommands &c) {
                    std::ostringstream sink;
                    return TimingCommands(sink, sink).add(c, TimingRequest{{3840, 2160, 60}, standard});
                },
                display);
            ASSERT_EQ(added.code, ExitSuccess) << added.err;
        }
        file = dir.write("two-timings.json", source.exported());
    }
    TempStateDir dir;
    Machine source{dir, "source", {true, true}};
    std::string file;
};

TEST_F(TwoTimingsOfOneMode, NamesTheMembersThatDifferAndSettles)
{
    EXPECT_EQ(checkAgainst(source, file, true).code, ExitSuccess);
    // Another machine holding cvt-rb's timing on both displays.
    const Machine other(dir, "other", {true, true});
    ASSERT_EQ(other.run([](CtlCommands &c) {
                       std::ostringstream sink;
                       return TimingCommands(sink, sink)
                           .add(c, TimingRequest{{3840, 2160, 60}, Standard::CvtReducedBlanking});
                   }).code,
              ExitSuccess);
    const Outcome drifted = checkAgainst(other, file, true);
    EXPECT_EQ(drifted.code, ExitNotCompliant);
    EXPECT_EQ(drifted.out,
              "DISPLAY1: 3840x2160@60 detailed differs: hTotal 4000 here, 3920 in the file; hSyncStart 3888 here, "
              "3848 in the file; vSyncStart 2163 here, 2208 in the file; vSyncWidth 5 here, 8 in the file; "
              "pixelClockKHz 533250 here, 522610 in the file\n"
              "DISPLAY2: holds what the file lists\n");
    Outcome imported;
    EXPECT_EQ(importFrom(other, file, true, &imported), ExitSuccess) << imported.err;
    EXPECT_EQ(imported.out,
              "3840x2160@60 detailed: replacing another override of the mode on DISPLAY1\nDISPLAY1: written\n"
              "3840x2160@60 detailed: present on its displays\n");
    EXPECT_EQ(checkAgainst(other, file, true).code, ExitSuccess);
    EXPECT_EQ(other.exported(), source.exported());
}

/* A full desk display holds 1920x1080@60 by GTF; the file asks for a
 * detailed timing of the mode at 270 MHz, more than the monitor's 250 MHz,
 * which the driver refuses. The override removed to make room comes back,
 * as the list read back shows. */
TEST(ARefusedReplacement, PutsBackWhatWasRemovedForRoom)
{
    TempStateDir dir;
    ASSERT_TRUE(dir.valid());
    const Machine desk(dir, "desk", {false});
    for (int32_t width = 800; width < 808; ++width)
        ASSERT_EQ(desk.run([width](CtlCommands &c) { return c.addStandard({width, 600, 60}, StandardGtf); }).code,
                  ExitSuccess);
    ASSERT_EQ(desk.run([](CtlCommands &c) { return c.addStandard({1920, 1080, 60}, StandardGtf); }).code,
              ExitSuccess);
    const std::string before = desk.exported();
    const std::string file = dir.write(
        "too-fast.json", R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": "DISPLAY1",
        "overrides": [{"width": 1920, "height": 1080, "refreshRate": 60, "standard": "detailed", "timing":
        {"hTotal": 4000, "hDisplay": 1920, "hSyncStart": 2008, "hSyncWidth": 44, "vTotal": 1125, "vDisplay": 1080,
         "vSyncStart": 1084, "vSyncWidth": 5, "pixelClockKHz": 270000, "interlaced": false}}]}]})");
    const Outcome imported = desk.run([&file](CtlCommands &c) {
        BaselineOptions options;
        options.matchNames = true;
        return c.importFrom(file, options);
    });
    EXPECT_EQ(imported.code, ExitCommandFailed) << imported.err;
    EXPECT_EQ(imported.out, "1920x1080@60 detailed: replacing another override of the mode on DISPLAY1\n"
                            "DISPLAY1: removing 1920x1080@60 gtf first, for room: removed\n"
                            "DISPLAY1: refused by the driver\n"
                            "DISPLAY1: putting 1920x1080@60 gtf back: put back\n");
    EXPECT_EQ(desk.exported(), before);
}

/* check --json gives each timing as list --json does, or none: a standard
 * override the file lists is the driver's to time. */
TEST_F(TwoTimingsOfOneMode, CheckJsonGivesTimingsAsTheListDoesOrNone)
{
    const std::string baseline = dir.write(
        "standard.json", R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": "DISPLAY1",
        "overrides": [{"width": 1600, "height": 900, "refreshRate": 60, "standard": "cvt"}]}]})");
    const Machine other(dir, "other", {true, true});
    ASSERT_EQ(other.run([](CtlCommands &c) { return c.addStandard({1280, 720, 60}, StandardGtf); }).code, ExitSuccess);
    const Json list = Json::parse(other.run([](CtlCommands &c) { return c.list(true); }).out);

    const Outcome checked = checkAgainst(other, baseline, true, true);
    EXPECT_EQ(checked.code, ExitNotCompliant);
    const Json report = Json::parse(checked.out);
    const Json &display = report.at("displays").at(0);
    ASSERT_EQ(display.at("missing").size(), 1u) << checked.out;
    EXPECT_EQ(display.at("missing").at(0),
              (Json{{"width", 1600}, {"height", 900}, {"refreshRate", 60}, {"standard", "cvt"}}));
    ASSERT_EQ(display.at("extra").size(), 1u) << checked.out;
    EXPECT_EQ(display.at("extra").at(0), list.at("displays").at(0).at("overrides").at(0));
    EXPECT_NE(display.at("extra").at(0).at("timing").at("hTotal"), 0);

    // A detailed override that differs: the file's timing, and the one held.
    const Outcome differing = checkAgainst(source, file, false, true);
    EXPECT_EQ(differing.code, ExitBadFile);
    const Machine one(dir, "one", {true});
    ASSERT_EQ(one.run([](CtlCommands &c) {
                     std::ostringstream sink;
                     return TimingCommands(sink, sink)
                         .add(c, TimingRequest{{3840, 2160, 60}, Standard::CvtReducedBlanking});
                 }).code,
              ExitSuccess);
    const Json held = Json::parse(one.run([](CtlCommands &c) { return c.list(true); }).out);
    const Json exported = Json::parse(source.exported());
    const Json differs = Json::parse(checkAgainst(one, file, true, true).out).at("displays").at(0);
    EXPECT_EQ(differs.at("missing"), exported.at("displays").at(0).at("overrides"));
    EXPECT_EQ(differs.at("extra"), held.at("displays").at(0).at("overrides"));
}

} // namespace
