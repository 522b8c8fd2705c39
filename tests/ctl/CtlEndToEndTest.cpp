/* SPDX-License-Identifier: MIT */
/*
 * drellikctl against the simulated driver, as a deployment script runs
 * it: each command, each refusal with its exit code, the keep question
 * answered through a pipe, and overrides carried from one simulated
 * machine to another by export and import. The driver's side is read back
 * through tarnix-vrelsim, not through drellikctl itself.
 */
#include "CtlProcess.h"
#include "DisplayMonitor.h"
#include "EdidBuilder.h"
#include "EdidBytes.h"
#include "InputRanges.h"
#include "InputText.h"
#include "MonitorEdidReasons.h"
#include "MonitorEdidText.h"
#include "TempStateDir.h"
#include "TimingCommands.h"
#include "VrelRecords.h"
#include "timing/Modeline.h"
#include "timing/TimingStandard.h"
#include "timing/VideoFormatTable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

#ifndef _WIN32
#include "DeviceNode.h"

#include <signal.h>
#include <sys/resource.h>
#endif

#ifdef _WIN32
#include "VrelInterface.h"
#include "WindowsTestSupport.h"
#endif

namespace {

/* The simulated workstation each test starts on. Under Windows the running
 * mode is Windows's own, so the machine there is the one display that
 * Wine shows headless; on POSIX it is the dialog's end-to-end machine. */
struct Machine {
    // A path, which SetUp hands to the programs as TARNIX_VREL_SIM_CONFIG. The first display of
    // both topologies is named DISPLAY1, shows an Arvel Panel 24 and holds a 1024x768@75 DMT
    // override from the start; several tests below rely on that without adding it first.
    const char *topology;
    // The order counts: the first entry is the display whose monitor takes the 1080p timing, and
    // tests use back() for the last one. With a single entry the first and the last are the same
    // display, so a check written with back() must hold in that case too.
    std::vector<std::string> displays;
    // Spelled as drellikctl prints a mode, with whole hertz and no unit. runningText() adds the
    // rest when the text is to be found in tarnix-vrelsim's output.
    const char *runningMode;
    // Counts the overrides that an import finds already present on all displays. One display takes
    // all three; with two displays the 1080p timing is missing on DISPLAY2, which leaves the DMT
    // and CVT ones, so 2.
    int takenEverywhere; /* of the DMT, CVT and 1080p overrides, those every display takes */
};

#ifdef _WIN32
const Machine kMachine{DRELLIK_FIXTURE_DIR "/wine-panel.json", {"DISPLAY1"}, "1024x768@60", 3};
#else
// The second monitor's range has no room for the 1080p pixel clock.
const Machine kMachine{DRELLIK_FIXTURE_DIR "/two-panels.json", {"DISPLAY1", "DISPLAY2"}, "1920x1200@60", 2};
#endif

/* A mode as tarnix-vrelsim shows a display running it. */
std::string runningText(const std::string &mode)
{
    return "Current mode: " + mode + ".00 Hz";
}

/* What add prints: the first display's outcome, then the others'. */
std::string addOutcome(const std::string &first, const std::string &others)
{
    // An empty text marks the first round of the loop, so the first display gets its own outcome
    // and the later ones share the other. On the two-panel machine ("written", "refused by the
    // driver") gives "DISPLAY1: written" and "DISPLAY2: refused by the driver", a line each; on a
    // machine with one display the second argument goes unused.
    std::string text;
    for (const std::string &display : kMachine.displays)
        text += display + ": " + (text.empty() ? first : others) + "\n";
    return text;
}

// The clock is in kHz, and the refresh rate is not given but follows from the numbers: 148500000 /
// (2200 x 1125) = 60 Hz. That is why the tests look for this override as 1920x1080@60.
const std::vector<std::string> kDetailed1080p = {
    "add-detailed", "--pixel-clock",  "148500", "--h-total", "2200", "--h-display", "1920", "--h-sync-start",
    "2008",         "--h-sync-width", "44",     "--v-total", "1125", "--v-display", "1080", "--v-sync-start",
    "1084",         "--v-sync-width", "5"};

// Base of nearly all the suites here. Each helper starts a fresh process, so what one command
// changes reaches the next through the simulated driver's state file alone, as it would between
// two commands of a script.
class CtlEndToEnd : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps GoogleTest from running the test's body, so no test goes on
    // without its folder. A derived fixture that wants another topology must call this first and
    // change the map afterwards, since the whole map is assigned here.
    void SetUp() override
    {
        ASSERT_TRUE(dir.valid());
        // The topology says what the machine is, and the state file holds what has been done to
        // it. The state path lies in the test's own folder, so the overrides of one test are not
        // there for the next.
        machine = {{"TARNIX_VREL_SIM_CONFIG", kMachine.topology}, {"TARNIX_VREL_SIM_STATE", dir.path("first.json")}};
    }

    // Runs one command to its end and returns its output and exit code. The input is handed over
    // as a whole without looking at what the program prints; a test that must see the question
    // before it answers uses CtlProcess directly.
    CtlResult ctl(const std::vector<std::string> &arguments, const std::string &input = "")
    {
        // The map is read at the time of the call, so a test moves to another simulated machine by
        // changing an entry between two calls.
        return CtlProcess::run(DRELLIKCTL_PROGRAM, arguments, machine, input);
    }
    /* The driver's own account of itself. */
    std::string shown()
    {
        // The check below is an EXPECT because the ASSERT macros return without a value and do not
        // compile in a function that returns a string. After a failure the test goes on with
        // whatever text came back, and its own comparisons then report the rest.
        const CtlResult result = CtlProcess::run(VRELSIM_PROGRAM, {"show"}, machine);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out;
    }
    /* The displays as the driver shows them, without the state file's line
     * (which says whether the file has been written yet). */
    std::string shownDisplays()
    {
        // Cuts everything up to and including the first newline. A text without a newline is
        // returned whole rather than emptied, so that two unexpected outputs still get compared.
        const std::string text = shown();
        const std::size_t lineEnd = text.find('\n');
        return lineEnd == std::string::npos ? text : text.substr(lineEnd + 1);
    }
    /* Every display's overrides, as `list --json` gives them. */
    nlohmann::json overridesOf()
    {
        // The result is an object keyed by display name, each value being that display's array of
        // overrides in the order the list gives them. Comparing two results therefore compares
        // names, timings and order. Output that is not JSON makes parse() throw, which GoogleTest
        // reports as a failure of the test.
        const CtlResult result = ctl({"list", "--json"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const nlohmann::json list = nlohmann::json::parse(result.out);
        nlohmann::json overrides;
        for (const nlohmann::json &display : list.at("displays"))
            overrides[display.at("name").get<std::string>()] = display.at("overrides");
        return overrides;
    }
    // The state file, the exported files and the topologies a test writes itself all lie in here,
    // so the entries of the map below mostly point into this folder.
    TempStateDir dir;
    // The environment given to drellikctl and to tarnix-vrelsim alike. Both must get the same two
    // variables, otherwise the driver's account would be that of another machine than the one just
    // changed.
    std::map<std::string, std::string> machine;
};

// Gives the names as the import's dry run prints them after "would add to": "DISPLAY1, DISPLAY2"
// for two displays and plain "DISPLAY1" for one.
std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The search goes on one character after the start of a match, not after its end, so overlapping
// matches count separately: "aa" is found twice in "aaa". The phrases searched for below cannot
// overlap themselves, so for them this is a plain count.
int occurrences(const std::string &text, const std::string &part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(CtlEndToEnd, ListShowsEveryDisplayAndEachOverridesTiming)
{
    // Without a command drellikctl prints the same kind of list as its list command does. The
    // checks look for fragments and not for the whole text, because the running mode and the
    // number of displays differ between the two machines.
    const CtlResult text = ctl({});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find(std::string("DISPLAY1\n  Adapter: Tarnix Quen Workstation 8\n  Monitor: Arvel Panel 24\n"
                                        "  Mode: ")
                            + kMachine.runningMode + "\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    1024x768@75 Hz\n      Standard: DMT\n      HTotal: 1312"), std::string::npos)
        << text.out;

    // The JSON form names its own format and version, which a script can test before it reads
    // further. Both are pinned here, so a change to the layout has to touch this test.
    const nlohmann::json list = nlohmann::json::parse(ctl({"list", "--json"}).out);
    EXPECT_EQ(list.at("format"), "drellikctl-list");
    EXPECT_EQ(list.at("version"), 1);
    ASSERT_EQ(list.at("displays").size(), kMachine.displays.size());
    // Relies on the size check above: the list is const, and indexing a const JSON array past its
    // end is undefined. The entry is DISPLAY1's DMT override from the topology.
    const nlohmann::json &listed = list["displays"][0]["overrides"][0];
    EXPECT_EQ(listed.at("standard"), "dmt");
    // The driver's own account holds the same timing.
    const nlohmann::json &t = listed.at("timing");
    // Builds the words of tarnix-vrelsim from the numbers of the list. dump() turns a JSON number
    // into its plain digits, so with the HTotal checked above the text begins "hTotal 1312
    // hDisplay 1024". If the two programs disagreed about a single field, the phrase would not be
    // found.
    const std::string expected = "hTotal " + t.at("hTotal").dump() + " hDisplay 1024 hSyncStart "
        + t.at("hSyncStart").dump() + " hSyncWidth " + t.at("hSyncWidth").dump();
    EXPECT_NE(shown().find(expected), std::string::npos) << expected;
}

TEST_F(CtlEndToEnd, AddWritesToEveryDisplay)
{
    // Names no display, so the override goes to all of them. The count below asks the driver for
    // it once per display, one or two depending on the machine.
    const CtlResult standard = ctl({"add", "1280x720@60", "--standard", "cvt"});
    EXPECT_EQ(standard.exitCode, 0) << standard.err;
    EXPECT_EQ(standard.out, addOutcome("written", "written"));
    EXPECT_EQ(occurrences(shown(), "1280x720@60 Hz CVT"), int(kMachine.displays.size()));

    // Being refused on some displays is no failure as long as one display took the override: the
    // exit code stays 0 although DISPLAY2 of the two-panel machine refuses. The per-display lines
    // are what tells a script which displays were left out.
    const CtlResult detailed = ctl(kDetailed1080p);
    EXPECT_EQ(detailed.exitCode, 0) << detailed.err;
    // Only the first monitor's range takes a 148.5 MHz clock.
    EXPECT_EQ(detailed.out, addOutcome("written", "refused by the driver"));
    // Exactly one display holds the timing on either machine: the sole one on Windows, DISPLAY1
    // with its wider range on POSIX. The full record is spelled out so that a field swapped on its
    // way into the driver shows.
    EXPECT_EQ(occurrences(shown(),
                          "1920x1080@60 Hz detailed: hTotal 2200 hDisplay 1920 hSyncStart 2008 "
                          "hSyncWidth 44 vTotal 1125 vDisplay 1080 vSyncStart 1084 vSyncWidth 5 "
                          "pixelClock 148.50 MHz progressive"),
              1);
}

TEST_F(CtlEndToEnd, RemoveDeletesTheOverride)
{
    // Removes the override wherever it is held. On the two-panel machine DISPLAY2 does not hold
    // it, which is no failure; a mode that no display holds ends with 6, as a row of the next
    // suite shows.
    const CtlResult result = ctl({"remove", "1024x768@75"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(shown().find("1024x768@75 Hz"), std::string::npos);
}

// One row of the refusal table: what is typed, what is piped in, and how drellikctl must turn it
// down.
struct FailedCommand {
    std::vector<std::string> arguments;
    int exitCode;
    // A part of the message, looked for in both streams together, so a row need not say which
    // stream carries it. Where the system's own reason follows, the row stops before it, since
    // that text differs between platforms.
    std::string err;
    std::string input = ""; /* standard input */
};

// Joins the end-to-end fixture with a parameter, so that the rows run on the same fresh machine as
// the plain tests and can use ctl() and shownDisplays().
class CtlCommandFailure : public CtlEndToEnd, public testing::WithParamInterface<FailedCommand> {};

TEST_P(CtlCommandFailure, ExitsWithItsCodeAndChangesNothing)
{
    // Compares the displays without the line on the state file: whether that file has been written
    // yet is no change to a display, and a refused command is not held to it.
    const std::string before = shownDisplays();
    const CtlResult result = ctl(GetParam().arguments, GetParam().input);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out << result.err;
    EXPECT_NE((result.err + result.out).find(GetParam().err), std::string::npos) << result.out << result.err;
    EXPECT_EQ(shownDisplays(), before);
}

// The codes fall into groups a script can tell apart: 2 for words that cannot be understood, 3 for
// an unknown display, 5 for a file or input that cannot be used, 6 for a mode held nowhere, 15 for
// a mode the display lacks, 17 for an unusable EDID and 1 for a refusal by the driver. "6O" ends
// in the letter O, "60/0" divides by zero, and the oversized inputs are one byte over their
// limits. The 59.94 row shows that add takes gtf when no standard is named.
INSTANTIATE_TEST_SUITE_P(
    Commands, CtlCommandFailure,
    testing::Values(
        FailedCommand{{"add", "1000x700@61", "--standard", "dmt"}, 1, "Could not add video mode!\n"},
        FailedCommand{{"apply", "DISPLAY7", "1280x1024@60"}, 3, "No display named \"DISPLAY7\"; the displays are "},
        FailedCommand{{"apply", ".", "1280x1024@60"}, 3, "No display named \".\"; the displays are "},
        FailedCommand{{"apply", "DISPLAY1", "3840x2160@60", "--yes"}, 15, "DISPLAY1 has no mode 3840x2160@60: "},
        FailedCommand{{"remove", "1600x900@60"}, 6, "1600x900@60: held by no display\n"},
        FailedCommand{{"add", "1280x720"}, 2, "\"1280x720\": no \"@\" before the refresh rate"},
        FailedCommand{{"add", "0x0@0"}, 2, "\"0x0@0\": the width 0 is less than 1"},
        FailedCommand{{"add", "20000x1080@60"}, 2, "the width 20000 " + kDriverSizeRange.outsideText(20000)},
        FailedCommand{{"add", "1920x1080@1200"}, 2, "the refresh rate 1200 " + kDriverRateRange.outsideText(1200)},
        FailedCommand{{"timing", "40000x1080@60", "--standard", "cvt-rb2"}, 2,
                      "the width 40000 " + kRecordFieldRange.outsideText(40000)},
        FailedCommand{{"add", "1600x900@6O"}, 2, "the refresh rate \"6O\" is not a whole number"},
        FailedCommand{{"add", "1600x900@59.94"}, 2,
                      "1600x900@59.94: the driver computes gtf from whole hertz; 59.94 is not whole"},
        FailedCommand{{"remove", "1600x900@59.94"}, 2, "the refresh rate \"59.94\" is not a whole number"},
        FailedCommand{{"timing", "1600x900@60/0"}, 2,
                      "the refresh rate \"60/0\" is not a whole number, a decimal or a fraction"},
        FailedCommand{{"timing", "1600x900@0.5"}, 2, "the refresh rate 0.5 is less than 1"},
        FailedCommand{{"timing", "1600x900@999999999.5"}, 2,
                      "the refresh rate \"999999999.5\" is not a whole number, a decimal or a fraction"},
        FailedCommand{{"timing", "1600x900@900000000/1"}, 2,
                      "the refresh rate 900000000/1 " + kRecordRateRange.outsideText(kRecordRateRange.maximum + 1)},
        FailedCommand{{"add", "1600x900@60", "--standard", "vesa"}, 2, "vesa"},
        FailedCommand{
            {"export", "no-such-folder/overrides.json"}, 5, "no-such-folder/overrides.json: cannot be written: "},
        FailedCommand{{"frobnicate"}, 2, ""},
        FailedCommand{{"import", "-"}, 5, "standard input: is empty\n"},
        FailedCommand{{"check", "-"}, 5, "standard input: is larger than 4 MiB, the most drellikctl reads\n",
                      std::string(kMaxInputBytes + 1, ' ')},
        FailedCommand{{"add-modeline", "-"}, 5, "standard input: is empty\n"},
        FailedCommand{{"edid", "DISPLAY1"}, 17, "the system gives no EDID for \\\\.\\DISPLAY1's monitor\n"},
        FailedCommand{{"edid", "no-such-folder/panel.bin"}, 5, "no-such-folder/panel.bin: cannot be read: "},
        FailedCommand{{"edid", "-"}, 17, "standard input: the file is empty\n"},
        FailedCommand{{"edid", "-"}, 17, "standard input: line 2: \"zz\" is not hex\n", "00 ff ff\nff zz\n"},
        FailedCommand{{"edid", "-"}, 17, "standard input: a short block: 3 bytes, where an EDID block has 128\n",
                      "00 ff ff\n"},
        FailedCommand{{"edid", "-"}, 17,
                      "standard input: more than " + std::to_string(EdidBytes::kMaxFileBytes)
                          + " bytes, more than an EDID file holds in any form\n",
                      std::string(EdidBytes::kMaxFileBytes + 1, '0')},
        FailedCommand{{"add-modeline", "-"}, 5, "standard input: is larger than 4 MiB, the most drellikctl reads\n",
                      std::string(kMaxInputBytes + 1, '#')},
        FailedCommand{{"add-modeline", "Modeline", "\"" + std::string(DisplayTiming::kMaxModelineNameLength + 1, 'x') + "\"", "173.00", "1920", "2048",
                       "2248", "2576", "1080", "1083", "1088", "1120"},
                      2,
                      "modeline: the mode name is longer than 255 bytes, the most a modeline's name may have\n"}));

/* A monitor's EDID as xxd -p prints it, read from standard input by a
 * program that writes nothing. */
TEST_F(CtlEndToEnd, EdidShowsAMonitorFromStandardInputAndWritesNothing)
{
    // Takes the whole account, the state file's line included, so even a first writing of that
    // file by a command that should merely read would be noticed.
    const std::string before = shown();
    // The hex digits are broken into lines as xxd -p breaks them, so the reader has to carry on
    // across line ends. The rows with a short block and with "zz" in the suite above show the same
    // reader turning input down.
    const CtlResult result = ctl({"edid", "-"}, "00ffffffffffff004716512a000000000c220103803c227807ee91a3544c\n"
                                                 "99260f505420000001010101010101010101010101010101023a80187138\n"
                                                 "2d40582c450058542100001a000000fc00417276656c203237510a202020\n"
                                                 "000000fd00304b1e5511000a202020202020000000100000000000000000\n"
                                                 "0000000000000091\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The lines are looked for one at a time, so a failure names the missing line and prints the
    // whole output beside it. The stated range and the limits derived from it are separate lines,
    // since the second is what modes are held to.
    for (const char *line : {"Monitor: Arvel 27Q\n", "  Maker: QXV, product code 0x2a51\n", "  EDID 1.3, 0 extension blocks\n",
                             "Range limits, as the monitor states them (default GTF):\n",
                             "Limits Drellik holds modes to: the monitor takes 48-75 Hz, 30-85 kHz, up to 175.00 MHz\n",
                             "Preferred timing: 1920x1080 at 60 Hz, line rate 67.500 kHz, pixel clock 148.50 MHz\n"})
        EXPECT_NE(result.out.find(line), std::string::npos) << "missing: " << line << "in:\n" << result.out;
    EXPECT_EQ(shown(), before);
}

/* Spellings an operator types and a script copies from the list. */
TEST_F(CtlEndToEnd, HarmlessSpellingsOfAModeAreTaken)
{
    // The list covers a capital X, the unit written against the number and the unit after a space,
    // the last as the list prints it. The standard is typed in capitals as well, although the list
    // and the files spell it in lower case.
    for (const char *mode : {"1280X720@60", "1280x720@60Hz", "1280x720@60 Hz"}) {
        const CtlResult added = ctl({"add", mode, "--standard", "CVT"});
        EXPECT_EQ(added.exitCode, 0) << mode << "\n" << added.err;
        // Uses the same spelling for removal and so puts the machine back as it was: the next
        // spelling is then added to a machine without the override, not to one that already holds
        // it.
        const CtlResult removed = ctl({"remove", mode});
        EXPECT_EQ(removed.exitCode, 0) << mode << "\n" << removed.err;
        EXPECT_NE(removed.out.find("DISPLAY1: removed\n"), std::string::npos) << removed.out;
    }
}

/* The keep question, answered through the pipe once it has been read. */
struct Answer {
    const char *name;
    const char *input; /* written after the question; null: nothing */
    bool closeInput;   /* end of input after it */
    int exitCode;
    bool kept; /* the new mode still runs afterwards */
};

// The rows differ in the answer alone; the command, the display and the mode are the same for all
// of them and stand in the test.
class CtlApplyAnswer : public CtlEndToEnd, public testing::WithParamInterface<Answer> {};

TEST_P(CtlApplyAnswer, KeepsOnlyOnYes)
{
    // The steps have to come in this order: wait for the question, look at the driver while the
    // new mode is on trial, answer, then wait for the process to end. Looking at the driver after
    // the answer would race with the switch back.
    const Answer &answer = GetParam();
    // Only the row that waits for the timeout has a short one: the others
    // must not lose their answer to a slow start of the driver's tool.
    const bool unanswered = !answer.input && !answer.closeInput;
    // The timeout goes into the command and into the expected question as the same text, so the
    // question is also shown to state the time that was asked for.
    const std::string timeout = unanswered ? "1" : "600";
    // The name is typed in small letters while the question says DISPLAY1: display names are
    // matched whatever their case and printed in the driver's spelling.
    CtlProcess process(DRELLIKCTL_PROGRAM, {"apply", "display1", "1280x1024@60", "--timeout", timeout}, machine);
    ASSERT_TRUE(process.waitForOutput(std::string("Keep 1280x1024@60 on DISPLAY1? Switching back to ")
                                      + kMachine.runningMode + " in " + timeout + " s [y/N] "));
    // The question is asked while the new mode runs.
    EXPECT_NE(shown().find(runningText("1280x1024@60")), std::string::npos);
    // Written before any end of input, as the pipe takes nothing once it is closed. The row "Y"
    // leaves the pipe open afterwards, so the newline alone must complete the answer; a program
    // that read to the end of input would hang there until its 600 seconds are over.
    if (answer.input)
        process.write(answer.input);
    if (answer.closeInput)
        process.closeInput();
    // Waits for the process to end. The driver is looked at after that and not before, because the
    // switch back is drellikctl's own work and is done by the time it exits.
    const CtlResult result = process.finish();
    EXPECT_EQ(result.exitCode, answer.exitCode) << result.out << result.err;
    // End of input is an answer of its own, not a wait for the timeout.
    EXPECT_EQ(result.out.find("No answer in time.") != std::string::npos, unanswered) << result.out;
    // Kept means the mode on trial, anything else the mode that ran before. The driver is asked
    // for this as well as drellikctl's report, so a report that claims a switch back which did not
    // happen fails the test.
    const std::string runs = runningText(answer.kept ? "1280x1024@60" : kMachine.runningMode);
    EXPECT_NE(shown().find(runs), std::string::npos) << runs << "\n" << shown();
    const std::string said = answer.kept ? "DISPLAY1: kept 1280x1024@60\n"
                                         : std::string("DISPLAY1: not kept, switched back to ") + kMachine.runningMode;
    EXPECT_NE(result.out.find(said), std::string::npos) << result.out;
}

// A plain yes in either length and case keeps the mode with exit code 0. All else, be it "sure",
// an end of input or silence, switches back and ends with 4, so an answer that was not understood
// cannot leave a display on a mode its operator may be unable to see.
INSTANTIATE_TEST_SUITE_P(Answers, CtlApplyAnswer,
                         testing::Values(Answer{"Yes", "yes\n", true, 0, true}, Answer{"Y", "Y\n", false, 0, true},
                                         Answer{"No", "n\n", true, 4, false},
                                         Answer{"Anything", "sure\n", true, 4, false},
                                         Answer{"EndOfInput", nullptr, true, 4, false},
                                         Answer{"NoAnswerInTime", nullptr, false, 4, false}),
                         [](const testing::TestParamInfo<Answer> &info) { return std::string(info.param.name); });

TEST_F(CtlEndToEnd, ApplyYesKeepsWithoutAsking)
{
    // The exit code is that of a mode kept by answering yes, so a script handles both ways alike.
    // The driver's account below shows that the mode stays after the process has ended.
    const CtlResult result = ctl({"apply", "DISPLAY1", "1280x1024@60", "--yes"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find("Keep this mode?"), std::string::npos);
    EXPECT_NE(shown().find(runningText("1280x1024@60")), std::string::npos);
}

// One reason for which drellikctl cannot work with the driver at all, whatever command it was
// given.
struct Refusal {
    const char *name;
    // The JSON text itself, unlike Machine's member of this name, which is a path. The test writes
    // it into its folder and passes the path of that file on.
    const char *topology;
    int exitCode;
    // Without its final newline, which the test adds before it compares the whole of standard
    // error.
    const char *message;
};

class CtlStartUpRefusal : public CtlEndToEnd, public testing::WithParamInterface<Refusal> {};

TEST_P(CtlStartUpRefusal, PrintsTheDialogsMessageAndItsCode)
{
    // Replaces the topology SetUp chose. It has to come before the first command, since the
    // programs read the variable when they start.
    machine["TARNIX_VREL_SIM_CONFIG"] = dir.write("refusal.json", GetParam().topology);
    // Tries a command that reads and one that writes, because the refusal comes before the command
    // is looked at and must be the same for both. The comparison is exact and standard output must
    // stay empty, so a script that reads the list gets no half of one.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"add", "1280x720@60"}}) {
        const CtlResult result = ctl(arguments);
        EXPECT_EQ(result.exitCode, GetParam().exitCode);
        EXPECT_EQ(result.err, std::string(GetParam().message) + "\n");
        EXPECT_EQ(result.out, "");
    }
}

// Three stages of starting up, with 12, 13 and 14: the driver's setup call fails on its first use,
// the display is there but has an empty list of states, and the adapter is not a Workstation one.
// Inside the raw strings the backslashes are doubled for JSON, so the device name reads
// \\.\DISPLAY1 once parsed.
INSTANTIATE_TEST_SUITE_P(
    Driver, CtlStartUpRefusal,
    testing::Values(Refusal{"SetupFails",
                            R"({"adapters": [{"name": "Tarnix Quen Workstation 8", "deviceName": "\\\\.\\DISPLAY1",
                    "displays": [{"currentMode": {"width": 1280, "height": 1024, "refreshRate": 60}}]}],
                    "failures": [{"entryPoint": "Vrel_Main_Control_Create", "code": -1, "fromCall": 1}]})",
                            12, "Failed to setup Vrel!"},
                    Refusal{"NoActiveDisplays",
                            R"({"adapters": [{"name": "Tarnix Quen Workstation 8", "deviceName": "\\\\.\\DISPLAY1",
                    "displays": [{"state": [], "currentMode": {"width": 1280, "height": 1024, "refreshRate": 60}}]}]})",
                            13, "No active displays detected!"},
                    Refusal{"NoWorkstationAdapter",
                            R"({"adapters": [{"name": "Tarnix Home Adapter", "deviceName": "\\\\.\\DISPLAY1",
                    "displays": [{"currentMode": {"width": 1280, "height": 1024, "refreshRate": 60}}]}]})",
                            14, "No Workstation Adapter found!"}),
    [](const testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

/* The library checks: no display library where drellikctl looks for it,
 * or one too old to use. On POSIX a copy of drellikctl lies beside no
 * library or beside an old one; on Windows, where the library comes from
 * system32 alone, system32 is rearranged and put back afterwards. */
enum class Library { Missing, Old };

// One state of the installed display library and the words drellikctl must end with.
struct LibraryRefusal {
    const char *name;
    Library library;
    int exitCode;
    // The whole of standard error with its final newline, unlike Refusal's message.
    const char *message;
};

// Not based on CtlEndToEnd: the refusal comes before the library is loaded, so there is no
// simulated machine to describe and no state file to keep.
class CtlLibraryRefusal : public testing::TestWithParam<LibraryRefusal> {};

TEST_P(CtlLibraryRefusal, IsRefusedBeforeLoading)
{
#ifdef _WIN32
    // Stands at the top of the test because the rearranged folder must last until the process
    // below has finished; it is put back when this object goes at the end of the test.
    System32Scene scene;
    // The library can be found under a second name. That one goes away in both cases, otherwise
    // drellikctl could fall back on it and start after all.
    ASSERT_TRUE(scene.remove(kDisplayLibraryFallbackName));
    ASSERT_TRUE(GetParam().library == Library::Missing
                    ? scene.remove(kDisplayLibraryName)
                    : scene.install("ver-" DRELLIK_OLD_DRIVER_VERSION ".dll", kDisplayLibraryName));
    const std::string program = DRELLIKCTL_PROGRAM;
#else
    // The two folders each hold a copy of the program, and the library it finds depends on the
    // folder it is started from. The command and the expected words can therefore stay the same
    // for both platforms.
    const std::string program = std::string(GetParam().library == Library::Missing ? DRELLIK_NO_DRIVER_DIR
                                                                                   : DRELLIK_OLD_DRIVER_DIR)
        + "/drellikctl";
#endif
    // Passes no environment of a simulated machine, and list would change nothing in any case.
    // What is tested is that the process ends with a message of its own and not with a loader's
    // error.
    const CtlResult result = CtlProcess::run(program, {"list"});
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << program;
    EXPECT_EQ(result.err, GetParam().message);
}

// A missing library and one that is too old have codes of their own, 10 and 11, as the remedies
// differ: install the driver, or replace it with a newer one.
INSTANTIATE_TEST_SUITE_P(
    Driver, CtlLibraryRefusal,
    testing::Values(LibraryRefusal{"Missing", Library::Missing, 10,
                                   "Could not open Vrel.\nMake sure the driver is installed correctly.\n"},
                    LibraryRefusal{"Old", Library::Old, 11,
                                   "The installed driver is not supported!\nPlease install 8.634 or higher.\n"}),
    [](const testing::TestParamInfo<LibraryRefusal> &info) { return std::string(info.param.name); });

TEST_F(CtlEndToEnd, ExportedOverridesImportOntoAnotherMachine)
{
    // These two are ASSERTs because all that follows depends on the file holding three overrides:
    // the topology's DMT one, this CVT one and the detailed 1080p one.
    ASSERT_EQ(ctl({"add", "1280x720@60", "--standard", "cvt"}).exitCode, 0);
    ASSERT_EQ(ctl(kDetailed1080p).exitCode, 0);
    const std::string file = dir.path("overrides.json");
    const CtlResult exported = ctl({"export", file});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Read before the state file is changed below. From then on the same call would describe the
    // second machine.
    const nlohmann::json first = overridesOf();

    // Another state file under the same topology makes a second machine of the same build. It
    // starts out with the topology's own DMT override, which is why the next line can remove it
    // and why the import then has something to add for that mode.
    machine["TARNIX_VREL_SIM_STATE"] = dir.path("second.json");
    ASSERT_EQ(ctl({"remove", "1024x768@75"}).exitCode, 0);
    const std::string secondBefore = shown();

    // Without an option that matches displays, an import offers each override of the file to all
    // displays. The DMT one, held by DISPLAY1 alone on the two-panel machine, is therefore
    // announced for DISPLAY2 too.
    const CtlResult dryRun = ctl({"import", file, "--dry-run"});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err;
    EXPECT_NE(dryRun.out.find("1024x768@75 dmt: would add to " + joined(kMachine.displays)), std::string::npos)
        << dryRun.out;
    EXPECT_EQ(shown(), secondBefore);

    // A second display's monitor refuses the 1080p timing here as there:
    // the import is done in part. The DMT override goes to every display,
    // so both machines now agree.
    const CtlResult imported = ctl({"import", file});
    // 16 stands for an import done in part, here because DISPLAY2 refuses the 148.5 MHz timing.
    // Unlike add, which ends with 0 in the same situation, an import that leaves a gap says so in
    // its code, since the machine then does not hold what the file asks for.
    EXPECT_EQ(imported.exitCode, kMachine.displays.size() > 1 ? 16 : 0) << imported.out << imported.err;
    // Compares DISPLAY1 alone. DISPLAY2 rightly differs between the machines: the import gave it
    // the DMT override, which it did not hold where the file was made.
    EXPECT_EQ(overridesOf()["DISPLAY1"], first["DISPLAY1"]);

    // A second dry run shows what the import achieved. Overrides already held by all displays are
    // reported as such, three with one display and two where the 1080p one is missing on DISPLAY2.
    const CtlResult again = ctl({"import", file, "--dry-run"});
    EXPECT_EQ(occurrences(again.out, "present on every display"), kMachine.takenEverywhere) << again.out;
}

/* The first display alone with a 1080i override given in its topology,
 * and the same machine without it. The range takes 30 Hz frames. */
std::string interlacedMachine(bool withOverride)
{
    // Begins with a comma because it is appended right behind the closing brace of the range
    // limits; without the override nothing may follow there, or the JSON would be invalid. The
    // timing gives 74250000 / (2200 x 1125) = 30 frames a second, which are 60 fields.
    const std::string overrides = withOverride
        ? R"(, "overrides": [{"standard": "detailed", "timing": {"hTotal": 2200, "hDisplay": 1920,
             "hSyncStart": 2008, "hSyncWidth": 44, "vTotal": 1125, "vDisplay": 1080, "vSyncStart": 1084,
             "vSyncWidth": 10, "pixelClockKHz": 74250, "interlaced": true}}])"
        : "";
    // The vertical range starts at 24 Hz and the line rate of the timing is 74250 / 2200 = 33.75
    // kHz, so both lie inside the stated limits. A range starting at 48 Hz, as many monitors have,
    // would leave out a rate of 30.
    return R"({"adapters": [{"name": "Tarnix Quen Workstation 8", "deviceName": "\\\\.\\DISPLAY1",
        "displays": [{"monitorName": "Arvel Panel 24", "currentMode": {"width": 1024, "height": 768, "refreshRate": 60},
                      "rangeLimits": {"verticalHz": [24, 85], "horizontalKHz": [30, 95], "maxPixelClockMHz": 250})"
        + overrides + "}]}]}";
}

/* The program names an interlaced timing by its frame rate; another
 * driver may list it by its field rate. Either file goes onto a machine
 * that lacks the override, as the same override. */
TEST_F(CtlEndToEnd, InterlacedOverrideExportedImportsOntoAnotherMachineAtEitherRate)
{
    machine["TARNIX_VREL_SIM_CONFIG"] = dir.write("interlaced.json", interlacedMachine(true));
    const std::string file = dir.path("interlaced-overrides.json");
    const CtlResult exported = ctl({"export", file});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const nlohmann::json first = overridesOf()["DISPLAY1"];
    // The checks that follow index the first entry, so the test stops here if there is not exactly
    // one.
    ASSERT_EQ(first.size(), 1u) << first.dump();
    EXPECT_EQ(first[0].at("refreshRate"), 30);
    EXPECT_EQ(first[0].at("timing").at("interlaced"), true);

    // Makes the other driver's file from this one by changing the rate from 30 to 60 and nothing
    // else. The timing inside still says 30 frames a second, so the importer has to accept 60 as
    // the field rate of the same timing and not as a contradiction.
    nlohmann::json fieldRate = nlohmann::json::parse(std::ifstream(file));
    fieldRate["displays"][0]["overrides"][0]["refreshRate"] = 60;
    const std::string fieldRateFile = dir.write("field-rate.json", fieldRate.dump(2));

    // The same display without the override. From here on the topology stays, and the loop changes
    // the state file alone.
    machine["TARNIX_VREL_SIM_CONFIG"] = dir.write("plain.json", interlacedMachine(false));
    const std::string files[] = {file, fieldRateFile};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const std::string &imported = files[i];
        SCOPED_TRACE(imported);
        // A state file for each round. With a shared one the second file would meet the override
        // the first had just written, and the test would prove nothing about importing it.
        machine["TARNIX_VREL_SIM_STATE"] = dir.path("another-machine-" + std::to_string(i) + ".json");
        ASSERT_TRUE(overridesOf()["DISPLAY1"].empty());
        const CtlResult result = ctl({"import", imported});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        // Holds for the 60 Hz file too: the list names the override by its frame rate again,
        // because the driver's record is the same one whichever rate the file used.
        EXPECT_EQ(overridesOf()["DISPLAY1"], first);
        // The dry run must recognise the override at either rate. An importer that compared the
        // rates as numbers would want to add the 60 Hz entry again although the timing is there.
        const CtlResult again = ctl({"import", imported, "--dry-run"});
        EXPECT_EQ(occurrences(again.out, "present on every display"), 1) << again.out;
    }
}

// One file that must be refused. The place in the message is either a JSON pointer, whose indexes
// count from 0, or a line and column when the text is not JSON at all.
struct BadFile {
    const char *name;
    std::string text;
    // How the message begins after the file's name and a colon. A row may stop early, as it does
    // where the JSON library's own wording follows.
    std::string message;
    std::uintmax_t sparseSize = 0; /* a file of this size that holds nothing, instead of the text */
};

class CtlBadImport : public CtlEndToEnd, public testing::WithParamInterface<BadFile> {};

TEST_P(CtlBadImport, IsRefusedNamingThePlaceAndWritesNothing)
{
    // The whole account again, so a refused file must not even cause the state file to be written.
    // A fault in a later entry has to be found before the first entry is acted on.
    const std::string before = shown();
    const std::string file = dir.write("bad.json", GetParam().text);
    // Grows the file to the size asked for without writing its contents. The size alone has to be
    // enough for the refusal, whatever would be read from such a file.
    if (GetParam().sparseSize > 0)
        std::filesystem::resize_file(file, GetParam().sparseSize);
    // Both commands read the same format and must turn the same files down in the same words.
    // check gets no softer treatment for merely reading: 5 says the file could not be used, which
    // a script must not mistake for a machine that has drifted.
    for (const char *command : {"import", "check"}) {
        SCOPED_TRACE(command);
        const CtlResult result = ctl({command, file});
        EXPECT_EQ(result.exitCode, 5);
        // The syntax error's own words are the JSON library's: its start only.
        EXPECT_EQ(result.err.rfind(file + ": " + GetParam().message, 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(shown(), before);
}

// A macro and not a constant, because it is placed between string literals, which the compiler
// joins into one; a variable could not stand there. The entry is valid on its own, so that a file
// using it fails for another reason or not at all.
#define GOOD_OVERRIDE R"({"width": 1280, "height": 720, "refreshRate": 60, "standard": "cvt"})"

// The rows trace the numbers they get. The text of NotJson ends after four characters of its
// second line, hence column 5. A timing of 148500 kHz over 2200 x 1125 runs at 60 Hz, so an entry
// that says 50 does not match; the interlaced one could be 30 or 60, and 50 is neither.
// LaterEntryOutOfRange puts a valid entry first, so its pointer says overrides/1. The product code
// 65536 and the sizes made with + 1 lie just past their limits.
INSTANTIATE_TEST_SUITE_P(
    Files, CtlBadImport,
    testing::Values(
        BadFile{"NotJson", "{\"format\": \n\"x\" ", "line 2, column 5: not valid JSON (unexpected end of input"},
        BadFile{"OtherFormat", R"({"format": "other", "version": 1, "displays": []})",
                "/format: must be \"drellikctl-overrides\""},
        BadFile{"UnknownVersion", R"({"format": "drellikctl-overrides", "version": 3, "displays": []})",
                "/version: unknown schema version 3 (this program reads 1 to 2)"},
        BadFile{"MonitorMakerNotAPnpId",
                R"({"format": "drellikctl-overrides", "version": 2, "displays": [{"name": "DISPLAY1",
                    "monitorIdentity": {"maker": "zr", "productCode": 1, "serialNumber": 0, "serialText": "",
                                        "name": ""}, "overrides": []}]})",
                std::string("/displays/0/monitorIdentity/maker: must be a PNP ID, ") + MonitorEdid::kMakerIdRule},
        BadFile{"MonitorNameNoDescriptorHolds",
                R"({"format": "drellikctl-overrides", "version": 2, "displays": [{"name": "DISPLAY1",
                    "monitorIdentity": {"maker": "ZRD", "productCode": 1, "serialNumber": 0, "serialText": "",
                                        "name": "Zerdan \u4e2d"}, "overrides": []}]})",
                "/displays/0/monitorIdentity/name: holds U+4E2D, which no EDID descriptor holds"},
        BadFile{"MonitorProductCodeBeyond16Bits",
                R"({"format": "drellikctl-overrides", "version": 2, "displays": [{"name": "DISPLAY1",
                    "monitorIdentity": {"maker": "ZRD", "productCode": 65536, "serialNumber": 0, "serialText": "",
                                        "name": ""}, "overrides": []}]})",
                "/displays/0/monitorIdentity/productCode: is more than an EDID holds (65535)"},
        BadFile{
            "LaterEntryOutOfRange",
            R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": "DISPLAY1", "overrides": [)" GOOD_OVERRIDE
            R"(, {"width": 1920, "height": 1080, "refreshRate": 60, "standard": "detailed",
                 "timing": {"hTotal": 40000, "hDisplay": 1920, "hSyncStart": 2008, "hSyncWidth": 44, "vTotal": 1125,
                 "vDisplay": 1080, "vSyncStart": 1084, "vSyncWidth": 5, "pixelClockKHz": 148500, "interlaced": false}}]}]})",
            "/displays/0/overrides/1/timing/hTotal: " + kRecordFieldRange.outsideText(40000)},
        BadFile{"UnknownStandard",
                R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": "DISPLAY1", "overrides": [)"
                R"({"width": 1280, "height": 720, "refreshRate": 60, "standard": "vesa"}]}]})",
                "/displays/0/overrides/0/standard: must be \"cvt\", \"gtf\", \"dmt\" or \"detailed\""},
        BadFile{"ModeNotOfTheTiming",
                R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": "DISPLAY2", "overrides": [)"
                R"({"width": 1920, "height": 1080, "refreshRate": 50, "standard": "detailed",
                 "timing": {"hTotal": 2200, "hDisplay": 1920, "hSyncStart": 2008, "hSyncWidth": 44, "vTotal": 1125,
                 "vDisplay": 1080, "vSyncStart": 1084, "vSyncWidth": 5, "pixelClockKHz": 148500, "interlaced": false}}]}]})",
                "/displays/0/overrides/0: width, height and refreshRate do not match the timing (1920x1080@60)"},
        BadFile{"InterlacedAtNeitherRate",
                R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": "DISPLAY1", "overrides": [
                {"width": 1920, "height": 1080, "refreshRate": 50, "standard": "detailed",
                 "timing": {"hTotal": 2200, "hDisplay": 1920, "hSyncStart": 2008, "hSyncWidth": 44, "vTotal": 1125,
                 "vDisplay": 1080, "vSyncStart": 1084, "vSyncWidth": 10, "pixelClockKHz": 74250, "interlaced": true}}]}]})",
                "/displays/0/overrides/0: width, height and refreshRate do not match the timing (1920x1080@30, or 60 "
                "for its fields)"},
        BadFile{"MissingMember", R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"overrides": []}]})",
                "/displays/0/name: is missing"},
        BadFile{"NestedTooDeep", std::string(100000, '['), "nested deeper than 16 levels; an override file nests 6"},
        BadFile{"NameLongerThanTheDriversField",
                R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": ")"
                    + std::string(kMaxDeviceNameLength + 1, 'D') + R"(", "overrides": []}]})",
                "/displays/0/name: is longer than 1035 bytes, the most a device name in the driver's records holds\n"},
        BadFile{"Empty", "", "is empty\n"},
        BadFile{"LargerThanTheLimit", "", "is larger than 4 MiB, the most drellikctl reads\n", kMaxInputBytes + 1}),
    [](const testing::TestParamInfo<BadFile> &info) { return std::string(info.param.name); });

TEST_F(CtlEndToEnd, ASecondWriterIsRefusedWhileApplyAwaitsItsAnswerNamingIt)
{
    // The long timeout keeps this process at its question, and so keeps the right to change the
    // driver with it, until the test answers. A short one could run out while the other commands
    // are still starting.
    CtlProcess first(DRELLIKCTL_PROGRAM, {"apply", "DISPLAY1", "1280x1024@60", "--timeout", "600"}, machine);
    // Seeing the question proves that the first process has switched already and is now waiting.
    // Starting the others sooner would leave open which of them came first.
    ASSERT_TRUE(first.waitForOutput("[y/N] "));
    const std::string during = shown();
    // --wait 0 turns waiting for one's turn into a refusal at once. --yes does not help the second
    // apply: it answers the question, and the process does not get that far.
    for (const std::vector<std::string> &second :
         {std::vector<std::string>{"apply", "DISPLAY1", "1280x1024@60", "--yes", "--wait", "0"},
          std::vector<std::string>{"add", "1280x720@60", "--wait", "0"}}) {
        const CtlResult refused = ctl(second);
        // 7 means that another process is changing the displays. The message repeats that
        // process's command line and gives its process number, so an operator can find the
        // terminal where the question is still open.
        EXPECT_EQ(refused.exitCode, 7) << refused.out << refused.err;
        EXPECT_NE(refused.err.find("being changed by drellikctl apply DISPLAY1 1280x1024@60 --timeout 600 (process "),
                  std::string::npos)
            << refused.err;
    }
    EXPECT_EQ(shown(), during);
    // Reading is never held up.
    EXPECT_EQ(ctl({"list"}).exitCode, 0);
    first.write("n\n");
    // finish() must come before the next command. The turn is given up when the first process is
    // done, and an add with --wait 0 started earlier could still be refused.
    EXPECT_EQ(first.finish().exitCode, 4);
    EXPECT_EQ(ctl({"add", "1280x720@60", "--standard", "cvt", "--wait", "0"}).exitCode, 0);
}

/* Each writer waits its turn: the room rule holds and every report is true. */
TEST_F(CtlEndToEnd, ParallelWritersLeaveTheDriverAsTheirReportsSay)
{
#ifdef _WIN32
    // Kept small to hold down the running time. With six writers the display may not fill up at
    // all, and the last check below allows for that.
    const int writers = 6; // each a Wine process start
#else
    const int writers = 20;
#endif
    // Counted and not assumed, so that the sums at the end stay right if the topology is given
    // other overrides.
    const int before = int(overridesOf()["DISPLAY1"].size());
    std::vector<std::unique_ptr<CtlProcess>> processes;
    // Starts all of them before it waits for any, which is what makes them compete. The widths run
    // in steps of 8 from 800, to 952 for twenty writers, so each asks for a mode of its own; the
    // same mode twice would not take up more room. The wait of an hour means nobody gives up its
    // turn.
    for (int i = 0; i < writers; ++i)
        processes.push_back(
            std::make_unique<CtlProcess>(DRELLIKCTL_PROGRAM,
                                         std::vector<std::string>{"add", std::to_string(800 + 8 * i) + "x600@60",
                                                                  "--standard", "gtf", "--wait", "3600"},
                                         machine));
    int written = 0;
    // Collects the processes in the order they were started, which need not be the order they got
    // their turn in. Hence the reports are added up and no single writer is expected to succeed.
    for (auto &process : processes) {
        const CtlResult result = process->finish();
        // A writer that comes when there is no room left may end with 1, which is no fault of this
        // test. What is ruled out are other codes, such as the 7 of a writer that did not get its
        // turn.
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.out << result.err;
        written += occurrences(result.out, "DISPLAY1: written");
        // A full display has to be noticed beforehand and skipped. If two writers counted the
        // overrides at the same moment, both could see one free place and one of them would run
        // into the driver's own refusal, which would show here.
        EXPECT_EQ(occurrences(result.out, "refused by the driver"), 0) << result.out;
    }
    // DISPLAY1 takes overrides until it holds nine; the rest are skipped
    // for want of room, and said so.
    EXPECT_EQ(int(overridesOf()["DISPLAY1"].size()), before + written);
    // With one override there at the start, twenty writers find eight places and six writers find
    // room for all. The driver's count above and the writers' reports have to agree on it.
    EXPECT_EQ(written, std::min(writers, 9 - before));
}

/* A baseline made on this machine, then the machine drifting from it. */
TEST_F(CtlEndToEnd, CheckTellsACompliantMachineFromADriftedOne)
{
    const std::string baseline = dir.path("baseline.json");
    // The file is the machine's own state, so the strictest check, names matched and nothing extra
    // allowed, must pass right away.
    ASSERT_EQ(ctl({"export", baseline}).exitCode, 0);
    EXPECT_EQ(ctl({"check", baseline, "--match-names", "--exact"}).exitCode, 0);
    // Without names matched, every display must hold the whole file: here
    // only the first display holds the DMT override.
    const bool several = kMachine.displays.size() > 1;
    // The same file now judged without names. On one display this changes nothing; on two,
    // DISPLAY2 is measured against DISPLAY1's override as well and is found lacking, with 8 as the
    // code for a machine that differs.
    const CtlResult lacking = ctl({"check", baseline});
    EXPECT_EQ(lacking.exitCode, several ? 8 : 0) << lacking.out;
    if (several) {
        EXPECT_NE(lacking.out.find(kMachine.displays.back() + ": missing 1024x768@75 dmt\n"), std::string::npos)
            << lacking.out;
        // Limiting the check to DISPLAY1 leaves the lacking display out of the verdict, and the
        // same file passes.
        const CtlResult one = ctl({"check", baseline, "--display", "DISPLAY1"});
        EXPECT_EQ(one.exitCode, 0) << one.out;
    }

    // The drift: an override the file does not know. The check without --exact still passes, as it
    // asks whether everything in the file is held and not whether there is more.
    ASSERT_EQ(ctl({"add", "1600x900@60", "--standard", "cvt", "--display", "DISPLAY1"}).exitCode, 0);
    EXPECT_EQ(ctl({"check", baseline, "--match-names"}).exitCode, 0);
    const CtlResult extra = ctl({"check", baseline, "--match-names", "--exact", "--json"});
    EXPECT_EQ(extra.exitCode, 8) << extra.out;
    // The report is complete JSON although the exit code is 8, so a script can read what is wrong
    // after it has seen that something is.
    const nlohmann::json report = nlohmann::json::parse(extra.out);
    EXPECT_EQ(report.at("format"), "drellikctl-check");
    EXPECT_EQ(report.at("compliant"), false);
    EXPECT_EQ(report.at("displays").at(0).at("extra").at(0).at("width"), 1600);

    // The remediation brings it back, and --dry-run writes nothing first.
    const std::string before = shown();
    // --exact lets an import remove as well as add, which makes its dry run worth reading first:
    // it names the override that would go, and the driver's account after it is unchanged.
    const CtlResult dryRun = ctl({"import", baseline, "--match-names", "--exact", "--dry-run"});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.out << dryRun.err;
    EXPECT_NE(dryRun.out.find("DISPLAY1: would remove 1600x900@60 cvt, not in the file\n"), std::string::npos)
        << dryRun.out;
    EXPECT_EQ(shown(), before);
    // The import is the counterpart of the check: run with the same options, it leaves the machine
    // in the state that the check then calls compliant.
    const CtlResult remedied = ctl({"import", baseline, "--match-names", "--exact"});
    EXPECT_EQ(remedied.exitCode, 0) << remedied.out << remedied.err;
    EXPECT_EQ(ctl({"check", baseline, "--match-names", "--exact"}).exitCode, 0);

    // Valid JSON without any of the members an override file needs. It ends with 5 and not with 8,
    // as nothing can be said about the machine by a file that cannot be read.
    const std::string refused = dir.write("refused.json", "{}");
    EXPECT_EQ(ctl({"check", refused}).exitCode, 5);
}

TEST_F(CtlEndToEnd, ADisplayOptionLeavesTheOtherDisplaysAlone)
{
    // The last display and not the first, so that on two displays the option has to do something:
    // an option that was ignored would also write to DISPLAY1. With one display the first and the
    // last are the same, and the test checks the plain effect.
    const std::string last = kMachine.displays.back();
    const nlohmann::json before = overridesOf();
    ASSERT_EQ(ctl({"add", "1280x720@60", "--standard", "cvt", "--display", last}).exitCode, 0);
    nlohmann::json after = overridesOf();
    for (const std::string &name : kMachine.displays) {
        // One more override on the chosen display and the same number as before on the others.
        EXPECT_EQ(after[name].size(), before[name].size() + (name == last ? 1 : 0)) << name;
    }
    // A display that does not exist is refused with 3 before anything is removed, although the
    // mode itself is held. The comparison after it covers all displays.
    const CtlResult unknown = ctl({"remove", "1280x720@60", "--display", "DISPLAY9"});
    EXPECT_EQ(unknown.exitCode, 3);
    EXPECT_EQ(overridesOf(), after);
    ASSERT_EQ(ctl({"remove", "1280x720@60", "--display", last}).exitCode, 0);
    EXPECT_EQ(overridesOf(), before);
}

#ifndef _WIN32

/* A display that runs 59.94 Hz whenever it is asked for 60. */
TEST_F(CtlEndToEnd, ASwitchThatDoesNotVerifyIsSwitchedBack)
{
    // Set before any command has run, so the state file of this test belongs to this topology from
    // the start.
    machine["TARNIX_VREL_SIM_CONFIG"] = DRELLIK_EXAMPLE_DIR "/refresh-read-back.json";
    // The rate as the driver reads it back, where the system says 59.
    EXPECT_NE(ctl({"list"}).out.find("  Mode: 1920x1200@59.94\n"), std::string::npos);
    const CtlResult result = ctl({"apply", "DISPLAY1", "1280x1024@60", "--yes"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "DISPLAY1: ran 1280x1024@59.94 instead of 1280x1024@60, switched back to 1920x1200@59.94\n");
    EXPECT_EQ(result.err, "Could not apply video mode!\n");
    // Spelled out because runningText() can say whole rates alone.
    EXPECT_NE(shown().find("Current mode: 1920x1200@59.94 Hz"), std::string::npos) << shown();
}

/* A display whose starting mode the driver cannot set again: the failed
 * switch back is said with what the display runs, never claimed. */
TEST_F(CtlEndToEnd, ASwitchBackThatDoesNotTakeSaysWhatTheDisplayRuns)
{
    machine["TARNIX_VREL_SIM_CONFIG"] = DRELLIK_EXAMPLE_DIR "/4k-no-way-back.json";
    // --force is needed to get as far as switching, as this display is refused otherwise; the
    // suite below covers that. The answer is piped in beforehand and is read when the question
    // comes, so the command goes on to the switch back that must fail.
    const CtlResult result = ctl({"apply", "DISPLAY1", "2560x1440@60", "--force"}, "n\n");
    // 9 stands for a display left on the mode that was on trial. It differs from the 4 of an
    // ordinary switch back, since here somebody has to act.
    EXPECT_EQ(result.exitCode, 9) << result.out << result.err;
    EXPECT_NE(result.err.find("; switching all the same (--force)\n"
                              "DISPLAY1: could not switch back to 3840x2160@60; it runs 2560x1440@60\n"
                              "Apply a mode the display can take.\n"),
              std::string::npos)
        << result.err;
    // Standard output must not hold the phrase of a successful switch back. A script that looks
    // for it would otherwise take the display to be on its old mode.
    EXPECT_EQ(result.out.find("switched back"), std::string::npos) << result.out;
    EXPECT_NE(shown().find(runningText("2560x1440@60")), std::string::npos) << shown();
}

/* Displays whose switch back could not restore what they run: refused
 * before any switch, with what the operator can do, unless forced. */
struct NoWayBackCase {
    // Also the name of the test, so it may hold letters, digits and underscores alone.
    const char *name;
    // A path again, as in Machine, and not the JSON text that Refusal carries.
    const char *topology;
    std::vector<std::string> before; /* a drellikctl command run first */
    std::vector<std::string> apply;
    const char *runs;                /* what the display runs before and after the refusal */
    // The sentence both runs must print. What follows it differs: advice after the refusal, ";
    // switching all the same (--force)" after the forced switch.
    const char *problem;
};

// GoogleTest finds this by the argument's type, so it has to stand in the same namespace as the
// struct. Without it a failing row would be printed as the raw bytes of its members.
void PrintTo(const NoWayBackCase &row, std::ostream *out)
{
    *out << row.name;
}

// Shared by two rows, as the reason lies in what DISPLAY1 runs and holds and not in the mode that
// is applied.
const char *const kGtfOverrideOfTheRunningMode =
    "DISPLAY1 runs 1920x1200@60 with another timing than its gtf override of that mode: switching back would give "
    "the override's timing, not the one that runs now";

class CtlNoWayBack : public CtlEndToEnd, public testing::WithParamInterface<NoWayBackCase> {};

TEST_P(CtlNoWayBack, IsRefusedBeforeAnySwitchUnlessForced)
{
    const NoWayBackCase &row = GetParam();
    // The topology has to be in place before the row's preparing command, which writes its
    // override into the state of that machine.
    machine["TARNIX_VREL_SIM_CONFIG"] = row.topology;
    // An ASSERT, since the refusal depends on the override being there. Without it the apply below
    // would simply succeed, and the failure would point at the wrong place.
    if (!row.before.empty()) {
        ASSERT_EQ(ctl(row.before).exitCode, 0);
    }
    // A copy, because the parameters are const and the options are appended in two steps. The
    // forced run is thus the refused command with --force behind it and nothing else changed.
    std::vector<std::string> apply = row.apply;
    apply.push_back("--yes");
    const CtlResult refused = ctl(apply);
    // 19 is the code for a switch without a way back. --yes does not cover it: that option answers
    // whether to keep the mode, while this is decided before anything is switched.
    EXPECT_EQ(refused.exitCode, 19) << refused.out << refused.err;
    EXPECT_NE(refused.err.find(std::string(row.problem) + "\nTo keep a way back, "), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("\nNothing was switched: --force switches all the same.\n"), std::string::npos)
        << refused.err;
    EXPECT_NE(shown().find(runningText(row.runs)), std::string::npos) << shown();

    // Forcing drops the refusal but not the warning, so the reason is still on standard error of a
    // command that ends with 0.
    apply.push_back("--force");
    const CtlResult forced = ctl(apply);
    EXPECT_EQ(forced.exitCode, 0) << forced.out << forced.err;
    EXPECT_NE(forced.err.find(std::string(row.problem) + "; switching all the same (--force)\n"), std::string::npos)
        << forced.err;
}

// The first display runs a mode it neither lists nor holds. In the other two rows the mode is
// held, but as a gtf override added while the display ran another timing of the same size and
// rate; adding it does not change what runs. The last row applies that very mode, where size and
// rate stay the same and the timing alone would change.
INSTANTIATE_TEST_SUITE_P(
    Displays, CtlNoWayBack,
    testing::Values(
        NoWayBackCase{"ARunningModeNeitherListedNorHeld",
                      DRELLIK_EXAMPLE_DIR "/4k-no-way-back.json",
                      {},
                      {"apply", "DISPLAY1", "2560x1440@60"},
                      "3840x2160@60",
                      "DISPLAY1 runs 3840x2160@60, a mode it neither lists nor holds an override of: the driver "
                      "could not switch it back to it"},
        NoWayBackCase{"AnOverrideOfTheRunningModeAddedWhileItRan",
                      DRELLIK_FIXTURE_DIR "/two-panels.json",
                      {"add", "1920x1200@60", "--standard", "gtf", "--display", "DISPLAY1"},
                      {"apply", "DISPLAY1", "1280x1024@60"},
                      "1920x1200@60",
                      kGtfOverrideOfTheRunningMode},
        NoWayBackCase{"TheOverrideOfTheRunningModeAppliedToItself",
                      DRELLIK_FIXTURE_DIR "/two-panels.json",
                      {"add", "1920x1200@60", "--standard", "gtf", "--display", "DISPLAY1"},
                      {"apply", "DISPLAY1", "1920x1200@60"},
                      "1920x1200@60",
                      kGtfOverrideOfTheRunningMode}),
    [](const testing::TestParamInfo<NoWayBackCase> &info) { return std::string(info.param.name); });

/* Once the display runs its override's timing, the override is its way
 * back: what it runs is what the switch back gives. */
TEST_F(CtlEndToEnd, AnAppliedOverrideOfTheRunningModeIsItsWayBack)
{
    ASSERT_EQ(ctl({"add", "1920x1200@60", "--standard", "gtf", "--display", "DISPLAY1"}).exitCode, 0);
    // Needs --force for the reason given in the last row of the suite above. After it the display
    // runs the override's own timing, which is the state this test is about.
    ASSERT_EQ(ctl({"apply", "DISPLAY1", "1920x1200@60", "--yes", "--force"}).exitCode, 0);
    // Without --force and yet not refused with 19. The answer no leads to a switch back that
    // works, with the ordinary code 4.
    const CtlResult result = ctl({"apply", "DISPLAY1", "1280x1024@60"}, "n\n");
    EXPECT_EQ(result.exitCode, 4) << result.out << result.err;
    EXPECT_NE(result.out.find("DISPLAY1: not kept, switched back to 1920x1200@60\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err.find("way back"), std::string::npos) << result.err;
}

/* A question nobody can read is not answered: a closed pipe on standard
 * output (`drellikctl apply ... | true`) must not end the process before
 * the switch back. */
TEST_F(CtlEndToEnd, AQuestionWrittenIntoAClosedPipeSwitchesBack)
{
    // Nobody holds the reading end of the output pipe, so writing the question fails at once. The
    // test does not wait for output here, as there is none to be had.
    CtlProcess process(DRELLIKCTL_PROGRAM, {"apply", "DISPLAY1", "1280x1024@60", "--timeout", "600"}, machine,
                       CtlProcess::OutputReader::Nobody);
    const CtlResult result = process.finish();
    // By default, writing to a pipe without a reader ends a process with SIGPIPE. That would come
    // after the switch, with the new mode left running and nobody to undo it, so this is checked
    // apart from the exit code.
    EXPECT_EQ(result.killedBy, 0) << result.err;
    // Counts as a mode that was not kept. The timeout is 600 seconds and the process is not meant
    // to sit through it, because an answer to a question that was not shown would mean nothing.
    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_NE(result.err.find("The question could not be written to standard output; switching back.\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(shown().find(runningText(kMachine.runningMode)), std::string::npos) << shown();
}

TEST_F(CtlEndToEnd, AModeTheDisplayDoesNotHaveIsRefusedBeforeAnySwitch)
{
    const std::string before = shownDisplays();
    // --yes is given, so nothing but the missing mode can stop the switch. The message is compared
    // as a whole, since it has to say both places that were searched: the display's overrides and
    // its list of modes.
    const CtlResult result = ctl({"apply", "DISPLAY1", "1600x900@60", "--yes"});
    EXPECT_EQ(result.exitCode, 15) << result.out << result.err;
    EXPECT_EQ(result.err, "DISPLAY1 has no mode 1600x900@60: it neither holds an override of it nor lists it "
                          "among its modes. Nothing was switched.\n");
    EXPECT_EQ(shownDisplays(), before);
}

#endif

/* The operator's interrupts at the keep question. */
struct InterruptCase {
    const char *name;
    int interrupt; /* the signal; on Windows the console event */
    // On POSIX 128 plus the number of the signal, as a shell reports a process that a signal
    // ended: 130 for SIGINT, which is 2, and 143 for SIGTERM, which is 15. drellikctl exits by
    // itself with these numbers after it has switched back.
    int exitCode;
};

class CtlApplyInterrupted : public CtlEndToEnd, public testing::WithParamInterface<InterruptCase> {
protected:
    /* On POSIX a signal as a terminal or a session sends it; on Windows
     * the console's event, which console-event sends as the keys do. */
    CtlResult applyInterrupted(int interrupt)
    {
        // The timeout is far longer than the test takes, so a switch back can be put down to the
        // interrupt and not to the clock.
        const std::vector<std::string> apply{"apply", "DISPLAY1", "1280x1024@60", "--timeout", "600"};
#ifdef _WIN32
        // The helper gets the event, the text to wait for and then the command it is to run.
        // Waiting for the question is therefore its task here, where the POSIX branch does it in
        // the test.
        std::vector<std::string> arguments{std::to_string(interrupt), "[y/N] ", DRELLIKCTL_PROGRAM};
        arguments.insert(arguments.end(), apply.begin(), apply.end());
        CtlProcess process(CONSOLE_EVENT_PROGRAM, arguments, machine);
#else
        CtlProcess process(DRELLIKCTL_PROGRAM, apply, machine);
        // Sent once the question is out, when the new mode is running. A signal that came earlier
        // could end the program before there is anything to switch back.
        if (process.waitForOutput("[y/N] "))
            process.sendSignal(interrupt);
#endif
        return process.finish();
    }
};

TEST_P(CtlApplyInterrupted, SwitchesBackAndExitsWithTheInterruptsStatus)
{
#ifdef _WIN32
    // The skip depends on where the test runs and is decided at run time, since the same Windows
    // program is used under Wine and under Windows itself.
    if (GetParam().interrupt == CTRL_BREAK_EVENT && runsUnderWine())
        GTEST_SKIP() << "Wine sends no Ctrl-Break to a console's processes; the Windows tests call the handler";
#endif
    const CtlResult result = applyInterrupted(GetParam().interrupt);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out << result.err;
    // The interrupt is reported on a line of its own, followed by the same sentence as after a no,
    // so a reader of the output finds the outcome in the usual words.
    EXPECT_NE(result.out.find(std::string("Interrupted.\nDISPLAY1: not kept, switched back to ") + kMachine.runningMode
                              + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(shown().find(runningText(kMachine.runningMode)), std::string::npos) << shown();
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(ConsoleEvents, CtlApplyInterrupted,
                         testing::Values(InterruptCase{"CtrlC", CTRL_C_EVENT, 130},
                                         InterruptCase{"CtrlBreak", CTRL_BREAK_EVENT, 149}),
                         [](const testing::TestParamInfo<InterruptCase> &info) {
                             return std::string(info.param.name);
                         });
#else
// Four signals that would each end a process by default: two from the keyboard, the one a service
// manager or kill sends, and the one that comes when the terminal goes away. All must lead to the
// same switch back and differ in the exit code alone.
INSTANTIATE_TEST_SUITE_P(Signals, CtlApplyInterrupted,
                         testing::Values(InterruptCase{"Interrupt", SIGINT, 130}, InterruptCase{"Quit", SIGQUIT, 131},
                                         InterruptCase{"Terminate", SIGTERM, 143},
                                         InterruptCase{"HangUp", SIGHUP, 129}),
                         [](const testing::TestParamInfo<InterruptCase> &info) {
                             return std::string(info.param.name);
                         });

/* The system releases the lock of a process that dies, however it dies. */
TEST_F(CtlEndToEnd, TheLockOfAKilledHolderIsReleased)
{
    CtlProcess holder(DRELLIKCTL_PROGRAM, {"apply", "DISPLAY1", "1280x1024@60", "--timeout", "600"}, machine);
    ASSERT_TRUE(holder.waitForOutput("[y/N] "));
    // SIGKILL cannot be caught, so the holder gets no chance to give anything up by itself.
    // Whatever frees its turn has to be the system's doing.
    holder.sendSignal(SIGKILL);
    // Waits until the process is really gone. The next command uses --wait 0 and would be refused
    // if the lock were still held at that moment.
    EXPECT_EQ(holder.finish().killedBy, SIGKILL);
    const CtlResult next = ctl({"add", "1280x720@60", "--standard", "cvt", "--wait", "0"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
}

/* The file size limit makes the write fail (ignored SIGXFSZ) or kills
 * the writer in the middle of it (the signal's default): the same moment
 * every time, with no clock involved. */
class FileSizeLimit {
public:
    // Changes the whole test process, as a child takes over the limit and an ignored or default
    // signal handling from its parent when it starts. An object of this class must therefore live
    // just long enough to start the child; while it does, the test itself cannot write a larger
    // file either.
    FileSizeLimit(rlim_t bytes, bool killWriter)
    {
        // Read before anything is changed, so that the destructor can give back exactly what was
        // there.
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = ::signal(SIGXFSZ, killWriter ? SIG_DFL : SIG_IGN);
        // Starts from the saved values and lowers the soft limit alone. The hard limit has to
        // stay, because a process without special rights can lower that one but not raise it
        // again, and the restoring would fail.
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Puts the limit back first and the signal's handling second, so there is no moment at
        // which the low limit is in force with the earlier handling.
        setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previousHandler);
    }

private:
    // The process's limits from before the object was made; the hard limit in it is also what the
    // lowered limit uses.
    rlimit saved{};
    // What signal() returned for SIGXFSZ: the earlier handler, or one of the special values for
    // default and ignored, all of which can be handed back to signal() unchanged.
    void (*previousHandler)(int) = nullptr;
};

// One way in which the write of an export can be broken off.
struct ExportFault {
    const char *name;
    // False lets the write fail with an error the program can report; true ends the program at the
    // same point, before it can tidy up or say anything.
    bool killWriter;
};

class CtlExportFault : public CtlEndToEnd, public testing::WithParamInterface<ExportFault> {};

TEST_P(CtlExportFault, LeavesTheEarlierFileAsItWas)
{
    // 28 bytes, which is more than the limit of 16 set below, so it has to be written before the
    // limit is in force. The new export is longer than 16 bytes too and cannot be completed.
    const std::string earlier = "{\"an earlier export\": true}\n";
    const std::string file = dir.write("overrides.json", earlier);
    // Declared outside the block so that the process outlives the limit in the test: the child
    // keeps the limit it started with while the parent already has its own back.
    std::unique_ptr<CtlProcess> writer;
    {
        // Only for the start of the child, which inherits it.
        const FileSizeLimit limit(16, GetParam().killWriter);
        writer = std::make_unique<CtlProcess>(DRELLIKCTL_PROGRAM, std::vector<std::string>{"export", file}, machine);
    }
    // Outside the block on purpose: collecting the output and reporting a failure are then done
    // under the test process's usual limit.
    const CtlResult result = writer->finish();
    if (GetParam().killWriter) {
        EXPECT_EQ(result.killedBy, SIGXFSZ);
    } else {
        EXPECT_EQ(result.exitCode, 5);
        // rfind() with position 0 can match at the very start alone, so a result of 0 means that
        // the text begins with the file's name and the phrase. The system's reason, which follows,
        // is left open.
        EXPECT_EQ(result.err.rfind(file + ": cannot be written: ", 0), 0u) << result.err;
    }
    std::ifstream read(file, std::ios::binary);
    // The extra parentheses round the first argument keep the line from being read as the
    // declaration of a function.
    const std::string after((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
    // Holds for both faults, so an export must not write over the old file in place: in the killed
    // case the old contents would be gone or cut short, with nobody left to restore them. The new
    // text may take the file's place after it has been written in full.
    EXPECT_EQ(after, earlier);
}

INSTANTIATE_TEST_SUITE_P(Faults, CtlExportFault,
                         testing::Values(ExportFault{"WriteFails", false}, ExportFault{"WriterKilled", true}),
                         [](const testing::TestParamInfo<ExportFault> &info) { return std::string(info.param.name); });

// One command whose output is lost, with its placeholders filled in by the test once the files and
// the device exist.
struct LostOutput {
    const char *name;
    /* {baseline}: a file this machine holds exactly; {drifted}: one it does
     * not; {full}: a full device */
    std::vector<std::string> arguments;
    int exitCode;
    std::string message; /* the system's reason follows it */
};

class CtlLostOutput : public CtlEndToEnd, public testing::WithParamInterface<LostOutput> {};

/* Standard output on a device that takes nothing, as a full disk does
 * (DeviceNode.h): a script must not take the missing list for a list. */
TEST_P(CtlLostOutput, FailsWithTheSystemsReason)
{
    // Made on the machine under test, so a check against it passes and the sole thing that can go
    // wrong is the output.
    const std::string baseline = dir.path("baseline.json");
    ASSERT_EQ(ctl({"export", baseline}).exitCode, 0);
    // Asks for a 1280x720@60 cvt override that this machine does not hold, so a check against it
    // ends with 8.
    const std::string drifted = dir.write(
        "drifted.json",
        R"({"format": "drellikctl-overrides", "version": 1, "displays": [{"name": "DISPLAY1", "overrides": [)" GOOD_OVERRIDE
        "]}]}");
    // The shell's redirection opens the system's device without replacing
    // it; an export given a device is given one of the test's own.
    const std::string full = fullDevice(dir.path("full"));
    // Making a device node may not be allowed where the tests run. The rows are then skipped, not
    // failed, as nothing can be said about drellikctl without the device.
    if (full.empty())
        GTEST_SKIP() << "no device node can be made in " << dir.path("");
    // The first word after the script becomes $0 and the rest "$@", so the arguments reach
    // drellikctl without being split or expanded by the shell. exec puts the program in the
    // shell's place, and the exit code seen is its own.
    std::vector<std::string> arguments{"-c", "exec \"$0\" \"$@\" >/dev/full", DRELLIKCTL_PROGRAM};
    // A placeholder has to be an argument of its own; text that merely contains one is passed on
    // as it stands.
    for (const std::string &argument : GetParam().arguments)
        arguments.push_back(argument == "{baseline}" ? baseline
                                : argument == "{drifted}" ? drifted
                                : argument == "{full}"    ? full
                                                          : argument);
    const CtlResult result = CtlProcess::run("/bin/sh", arguments, machine);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    std::string message = GetParam().message;
    // The device's path is not known when the rows are built, so the message carries the
    // placeholder too. 6 is the length of "{full}", and a message that begins otherwise stays as
    // it is.
    if (message.rfind("{full}", 0) == 0)
        message.replace(0, 6, full);
    // ENOSPC is what a full device reports. The reason is taken from strerror() and not written
    // out, as its words belong to the system's library.
    EXPECT_NE(result.err.find(message + std::strerror(ENOSPC) + "\n"), std::string::npos) << result.err;
}

// Lost output turns a success into 5 whichever command produced it. The last row is the exception:
// the check has already found the machine lacking, and its 8 stays while the message on the lost
// output is still printed.
INSTANTIATE_TEST_SUITE_P(
    Commands, CtlLostOutput,
    testing::Values(LostOutput{"List", {"list"}, 5, "standard output: cannot be written: "},
                    LostOutput{"ListJson", {"list", "--json"}, 5, "standard output: cannot be written: "},
                    LostOutput{"ListModelines", {"list", "--modelines"}, 5, "standard output: cannot be written: "},
                    LostOutput{"Timing", {"timing", "1920x1080@60"}, 5, "standard output: cannot be written: "},
                    LostOutput{"CheckJson", {"check", "--json", "--match-names", "{baseline}"}, 5,
                               "standard output: cannot be written: "},
                    LostOutput{"ExportToStandardOutput", {"export", "-"}, 5, "standard output: cannot be written: "},
                    LostOutput{"ExportToTheDevice", {"export", "{full}"}, 5, "{full}: cannot be written: "},
                    // A failure's own code says more than the lost output.
                    LostOutput{"DriftedCheckKeepsItsCode", {"check", "--json", "{drifted}"}, 8,
                               "standard output: cannot be written: "}),
    [](const testing::TestParamInfo<LostOutput> &info) { return std::string(info.param.name); });

#endif

/* A 4K-class monitor (24-144 Hz, up to 300 kHz and 600 MHz) and the modes
 * its operators ask for, each with a standard drellikctl offers that the
 * monitor takes. Its monitor gives no EDID: what the driver says is all
 * there is, and each write says once that nothing else was checked. */
const std::string kNoEdidNote =
    notCheckedText({{"DISPLAY1", DisplayPlatform::noEdidReason("\\\\.\\DISPLAY1")}}) + "\n";

class CtlOn4KMonitor : public CtlEndToEnd {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        // Under Wine every process on this topology waits seconds for Wine's
        // desktop to answer for the display it does not show; the timing
        // library's tests and these adds on Linux cover what it would.
        GTEST_SKIP() << "the 4K-class topology is tried on Linux";
#endif
        // Has to run first: it assigns the whole environment and would overwrite the topology
        // chosen after it. On Windows the skip above returns from SetUp, so this part is not
        // reached and the test's body does not run.
        CtlEndToEnd::SetUp();
        machine["TARNIX_VREL_SIM_CONFIG"] = DRELLIK_EXAMPLE_DIR "/4k-monitor.json";
    }
    /* The overrides of the monitor's display holding the mode. */
    int overridesOfMode(int width, int height, int refreshRate, const std::string &standard)
    {
        // The count is returned and not a yes or no, so a mode that was written twice shows as 2
        // where the tests expect 1.
        int count = 0;
        // Kept in a variable of its own because the loop refers to a part of it. Looping over
        // overridesOf().at("DISPLAY1") directly would leave the loop with a reference into a
        // temporary that is gone before the first round.
        const nlohmann::json overrides = overridesOf();
        // The comparison yields 0 or 1 and is added up. The standard is compared as listed, so a
        // mode computed by drellikctl has to be asked for as "detailed" and not by the name it was
        // added with.
        for (const nlohmann::json &listed : overrides.at("DISPLAY1"))
            count += listed.at("width") == width && listed.at("height") == height
                && listed.at("refreshRate") == refreshRate && listed.at("standard") == standard;
        return count;
    }
};

/* A bench of two monitors whose EDIDs the test builds: a Zerdan that
 * takes 48-75 Hz, 30-90 kHz and 200 MHz, and an Arvel that takes 48-144
 * Hz, 30-230 kHz and 600 MHz. Bench B has the same models on other
 * display numbers, and its Zerdan another serial. */
class CtlOnEdidMonitors : public CtlEndToEnd {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        // Each process under Wine takes seconds; where the EDID comes from on
        // Windows is windows.monitor_edid's, and what is done with it is the
        // same code as here.
        GTEST_SKIP() << "the EDID bench is tried on Linux";
#endif
        CtlEndToEnd::SetUp();
        // The two Zerdan files differ in the serial number alone. They stand for two pieces of the
        // same model, one on each bench.
        writeEdid("zerdan-1001.bin", zerdan(1001));
        writeEdid("zerdan-2002.bin", zerdan(2002));
        writeEdid("arvel.bin", arvel());
        // The topologies name the EDID files without a folder, and all of them are written into
        // the same one. Bench B has the models in the other order, on DISPLAY3 and DISPLAY4, so no
        // display name of bench A exists there.
        writeText("bench-a.json", bench({{"DISPLAY1", "zerdan-1001.bin"}, {"DISPLAY2", "arvel.bin"}}));
        writeText("bench-b.json", bench({{"DISPLAY3", "arvel.bin"}, {"DISPLAY4", "zerdan-2002.bin"}}));
        useBench("a");
    }

    void useBench(const std::string &name)
    {
        // Changes the topology and the state file together. Each bench keeps its own overrides
        // that way, and going over to the other does not carry any along except through an
        // exported file.
        machine["TARNIX_VREL_SIM_CONFIG"] = dir.path("bench-" + name + ".json");
        machine["TARNIX_VREL_SIM_STATE"] = dir.path("state-" + name + ".json");
    }

    static DisplayTiming::Timing zerdanNative() { return progressiveTiming(1920, 48, 32, 80, 1200, 3, 6, 26, 154000); }
    // The clock of 241.50 MHz lies above the 200 MHz the Zerdan takes and below the Arvel's 600.
    // Tests that offer this timing to both monitors depend on it.
    static DisplayTiming::Timing arvelNative() { return progressiveTiming(2560, 48, 32, 80, 1440, 3, 5, 33, 241500); }

    static std::vector<uint8_t> zerdan(uint32_t serial)
    {
        // The three upper limits are each low enough that 1080p at 120 Hz breaks all of them,
        // which the expected refusal spells out one after another.
        EdidRange range;
        range.minVerticalHz = 48;
        range.maxVerticalHz = 75;
        range.minHorizontalKHz = 30;
        range.maxHorizontalKHz = 90;
        range.maxPixelClockMHz = 200;
        range.cvt = true;
        return EdidBuilder().maker("ZRD").productCode(0x2a51).serialNumber(serial).name("Zerdan View24")
            .range(range).detailedTiming(zerdanNative()).bytes();
    }

    static std::vector<uint8_t> arvel()
    {
        // Wide enough for the modes the tests write to this display, the fastest being 2560x1440
        // at 100 Hz and 1080p at 120 Hz. No serial number is set, unlike on the Zerdan.
        EdidRange range;
        range.minVerticalHz = 48;
        range.maxVerticalHz = 144;
        range.minHorizontalKHz = 30;
        range.maxHorizontalKHz = 230;
        range.maxPixelClockMHz = 600;
        range.cvt = true;
        return EdidBuilder().maker("QXV").productCode(0x1111).name("Arvel 27Q").range(range)
            .detailedTiming(arvelNative()).bytes();
    }

    // Takes pairs of a display's name and its EDID file and gives each display an adapter of its
    // own. Each one lists and runs 1920x1080@60 and starts without overrides, so any other mode
    // found later was written by the test.
    static std::string bench(const std::vector<std::pair<std::string, std::string>> &displays)
    {
        std::string adapters;
        int index = 0;
        for (const auto &[name, edidFile] : displays) {
            // The comma is put before all entries but the first, which the index tells. The name
            // is appended to the doubled backslashes of the raw string, so the parsed device name
            // reads \\.\DISPLAY1. The index also makes the monitor names differ, "Bench 0" and
            // "Bench 1".
            adapters += std::string(index ? ", " : "") + R"({"index": )" + std::to_string(index) +
                        R"(, "name": "Tarnix Quen Workstation 8", "deviceName": "\\\\.\\)" + name +
                        R"(", "displays": [{"index": )" + std::to_string(index) + R"(, "monitorName": "Bench )" +
                        std::to_string(index) + R"(", "edidFile": ")" + edidFile +
                        R"(", "currentMode": {"width": 1920, "height": 1080, "refreshRate": 60},
                           "supportedModes": [{"width": 1920, "height": 1080, "refreshRate": 60}]}]})";
            ++index;
        }
        return R"({"adapters": [)" + adapters + "]}";
    }

    void writeEdid(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        // The stream is a temporary that is closed at the end of the statement. The bytes are
        // therefore in the file before a program is started that reads it.
        std::ofstream(dir.path(name), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                             std::streamsize(bytes.size()));
    }
    void writeText(const std::string &name, const std::string &text) { std::ofstream(dir.path(name)) << text; }
};

/* The Zerdan on DISPLAY1 takes 48-75 Hz, the Arvel on DISPLAY2 48-144 Hz:
 * 1080p at 120 Hz goes to the Arvel alone. */
const char kRefusedByTheZerdan[] = "DISPLAY1: 1920x1080@120 needs 120 Hz; the monitor takes 48-75 Hz; needs 137.3 kHz; "
                                   "the monitor takes 30-90 kHz; needs 274.56 MHz; the monitor takes up to 200.00 MHz";

TEST_F(CtlOnEdidMonitors, AModeOutsideAMonitorsLimitsIsRefusedUnlessForced)
{
    // By cvt-rb2 the mode has 2000 pixels to the line and 1144 lines: 274.56 MHz / 2000 is 137.28
    // kHz, shown as 137.3, and that divided by 1144 is 120 Hz. All three numbers exceed the
    // Zerdan's limits, and the message lists all three.
    const CtlResult refused = ctl({"add", "1920x1080@120", "--standard", "cvt-rb2"});
    // One display written and one held back makes 16, the code for work done in part. The written
    // display is reported on standard output and the refusal on standard error.
    EXPECT_EQ(refused.exitCode, 16);
    EXPECT_EQ(refused.out, "DISPLAY2: written\n");
    EXPECT_EQ(refused.err, std::string(kRefusedByTheZerdan) + "\nNot written to DISPLAY1: --force writes it all the "
                                                               "same.\n");
    EXPECT_TRUE(overridesOf().at("DISPLAY1").empty());
    EXPECT_EQ(overridesOf().at("DISPLAY2").size(), 1u);

    const CtlResult onZerdan = ctl({"add", "1920x1080@120", "--standard", "cvt-rb2", "--display", "DISPLAY1"});
    // With the Arvel left out nothing at all is written, which has its own code, 18, and its own
    // closing sentence.
    EXPECT_EQ(onZerdan.exitCode, 18);
    EXPECT_EQ(onZerdan.out, "");
    EXPECT_EQ(onZerdan.err, std::string(kRefusedByTheZerdan) + "\nNothing was written: --force writes it all the "
                                                               "same.\n");

    // Puts the mode on the Zerdan against its limits, which the next step needs: it shows that
    // holding an override is not enough to switch to it.
    const CtlResult forced = ctl({"add", "1920x1080@120", "--standard", "cvt-rb2", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out, "DISPLAY1: written\nDISPLAY2: written\n");

    // Held, the mode is still not switched to without --force.
    const std::string before = shownDisplays();
    const CtlResult apply = ctl({"apply", "DISPLAY1", "1920x1080@120", "--yes"});
    EXPECT_EQ(apply.exitCode, 18);
    EXPECT_EQ(shownDisplays(), before);
    // The same mode on the other display goes through, so the refusal above comes from the monitor
    // and not from the mode or its standard.
    EXPECT_EQ(ctl({"apply", "DISPLAY2", "1920x1080@120", "--yes"}).exitCode, 0);
}

TEST_F(CtlOnEdidMonitors, FromEdidAddsTheMonitorsNativeTiming)
{
    // --from-edid names the monitor whose timing is read and --display the one it is written to.
    // They are the same here and differ further down.
    const CtlResult dry = ctl({"add", "--from-edid", "DISPLAY2", "--display", "DISPLAY2", "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.out, "2560x1440@60 (the monitor's native timing):\n  DISPLAY2: would be written\n");
    EXPECT_TRUE(overridesOf().at("DISPLAY2").empty());

    const CtlResult added = ctl({"add", "--from-edid", "DISPLAY2", "--display", "DISPLAY2"});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    // Compares with the timing the EDID was built from, so the path from the descriptor through
    // drellikctl into the driver's record is covered. The record holds a detailed timing, not a
    // mode computed anew from 2560x1440@60.
    const nlohmann::json held = overridesOf().at("DISPLAY2");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].at("timing").at("hTotal"), arvelNative().hTotal);
    EXPECT_EQ(held[0].at("timing").at("pixelClockKHz"), 241500);

    // The Arvel's native timing is beyond what the Zerdan takes.
    const CtlResult onZerdan = ctl({"add", "--from-edid", "DISPLAY2", "--display", "DISPLAY1"});
    // The timing comes from DISPLAY2 but is held to the monitor it would go to. 241.50 MHz is more
    // than the 200.00 MHz of the Zerdan, and with no other display chosen nothing is written.
    EXPECT_EQ(onZerdan.exitCode, 18);
    EXPECT_NE(onZerdan.err.find("DISPLAY1: 2560x1440@60 needs 241.50 MHz; the monitor takes up to 200.00 MHz"),
              std::string::npos)
        << onZerdan.err;
    EXPECT_TRUE(overridesOf().at("DISPLAY1").empty());
}

/* Both monitors lack the Arvel's native timing; only the Arvel takes it.
 * The dry run runs the monitor check the write runs. */
TEST_F(CtlOnEdidMonitors, FromEdidWritesWhereEachMonitorTakesIt)
{
    const std::string timing = "2560x1440@60 (the monitor's native timing):\n";
    // Names no display to write to, so the timing is offered to both, the one it was read from
    // included.
    const CtlResult dry = ctl({"add", "--from-edid", "DISPLAY2", "--dry-run"});
    // The dry run ends with the code the write will have, so a script can decide on it beforehand.
    // The wording differs by "would" alone, and the driver still holds nothing after it.
    EXPECT_EQ(dry.exitCode, 16) << dry.err;
    EXPECT_EQ(dry.out, timing + "  DISPLAY1: would not be written, outside its monitor's limits\n"
                                "  DISPLAY2: would be written\n");
    EXPECT_NE(dry.err.find("Would not be written to DISPLAY1: --force writes it all the same.\n"), std::string::npos)
        << dry.err;
    EXPECT_TRUE(overridesOf().at("DISPLAY2").empty());

    const CtlResult added = ctl({"add", "--from-edid", "DISPLAY2"});
    EXPECT_EQ(added.exitCode, 16) << added.err;
    EXPECT_EQ(added.out, timing + "  DISPLAY1: not written, outside its monitor's limits\n  DISPLAY2: written\n");
    EXPECT_TRUE(overridesOf().at("DISPLAY1").empty());
    EXPECT_EQ(overridesOf().at("DISPLAY2").size(), 1u);
}

/* import is held to each display's monitor as add is: refused, dry run,
 * forced. */
TEST_F(CtlOnEdidMonitors, ImportIsHeldToEachDisplaysMonitor)
{
    // Written to the Arvel alone, which takes it. The export then holds one override, and an
    // import without any matching offers it to both displays.
    ASSERT_EQ(ctl({"add", "1920x1080@120", "--standard", "cvt-rb2", "--display", "DISPLAY2"}).exitCode, 0);
    const std::string baseline = dir.path("fast.json");
    ASSERT_EQ(ctl({"export", baseline}).exitCode, 0);
    // Takes the override away again, so that what the driver shows after each import below was put
    // there by that import.
    ASSERT_EQ(ctl({"remove", "1920x1080@120"}).exitCode, 0);
    const std::string refusedLine = std::string(kRefusedByTheZerdan) + "\n";

    const CtlResult dry = ctl({"import", baseline, "--dry-run"});
    EXPECT_EQ(dry.exitCode, 1) << dry.err;
    // Listed as detailed although it was added with cvt-rb2: drellikctl computes that standard
    // itself and stores its timing, and the file keeps what is stored.
    EXPECT_NE(dry.out.find("1920x1080@120 detailed: would add to DISPLAY2; outside the monitor's limits on DISPLAY1\n"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(dry.err, refusedLine + "Would not be written to DISPLAY1: --force writes it all the same.\n");

    const CtlResult imported = ctl({"import", baseline});
    EXPECT_EQ(imported.exitCode, 16) << imported.err;
    EXPECT_EQ(imported.err, refusedLine + "Not written to DISPLAY1: --force writes it all the same.\n");
    EXPECT_TRUE(overridesOf().at("DISPLAY1").empty());
    EXPECT_EQ(overridesOf().at("DISPLAY2").size(), 1u);

    // Offers the file to the Zerdan alone. As with add, a refusal that leaves nothing written ends
    // with 18 and not with 16.
    const CtlResult onZerdan = ctl({"import", baseline, "--display", "DISPLAY1"});
    EXPECT_EQ(onZerdan.exitCode, 18) << onZerdan.err;
    EXPECT_TRUE(overridesOf().at("DISPLAY1").empty());

    const CtlResult forced = ctl({"import", baseline, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // The reason stays the same text in all four runs and just its ending changes, here from a
    // refusal to a note that it was written all the same.
    EXPECT_EQ(forced.err, std::string(kRefusedByTheZerdan) + "; written all the same (--force)\n");
    EXPECT_EQ(overridesOf().at("DISPLAY1").size(), 1u);
}

/* timing --monitor --json ends as the text form does, the verdict in the
 * document. */
TEST_F(CtlOnEdidMonitors, TimingJsonCarriesTheMonitorsVerdict)
{
    // Runs the same question in both forms and compares them with each other, so the verdict and
    // its wording cannot drift apart between text and JSON.
    const CtlResult text = ctl({"timing", "1920x1080@120", "--standard", "cvt-rb2", "--monitor", "DISPLAY1"});
    const CtlResult json =
        ctl({"timing", "1920x1080@120", "--standard", "cvt-rb2", "--monitor", "DISPLAY1", "--json"});
    EXPECT_EQ(text.exitCode, 18);
    // The JSON form is complete and can be parsed although the code is 18; the verdict is found in
    // the document as well as in the code.
    EXPECT_EQ(json.exitCode, 18) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document.at("monitorCheck").at("verdict"), "refuses");
    EXPECT_NE(text.out.find("  Monitor: " + document.at("monitorCheck").at("text").get<std::string>() + "\n"),
              std::string::npos)
        << text.out;
}

TEST_F(CtlOnEdidMonitors, ABaselineServesABenchWithTheSameMonitorsOnOtherDisplays)
{
    // A different mode for each monitor, so that after the import it can be told which monitor got
    // which. The second one, at 100 Hz, is beyond the Zerdan's 75 Hz and would be refused if the
    // two were mixed up.
    ASSERT_EQ(ctl({"add", "1600x900@60", "--standard", "cvt", "--display", "DISPLAY1"}).exitCode, 0);
    ASSERT_EQ(ctl({"add", "2560x1440@100", "--standard", "cvt-rb2", "--display", "DISPLAY2"}).exitCode, 0);
    const std::string baseline = dir.path("baseline.json");
    ASSERT_EQ(ctl({"export", baseline}).exitCode, 0);

    useBench("b");
    // Matching by monitor pairs DISPLAY2 with DISPLAY3, both the Arvel, and DISPLAY1 with
    // DISPLAY4. The Zerdan on bench B has the serial 2002 where the file says 1001, and the model
    // alone is enough to match it.
    const CtlResult drifted = ctl({"check", baseline, "--match-monitors"});
    EXPECT_EQ(drifted.exitCode, 8) << drifted.err;
    EXPECT_NE(drifted.out.find("DISPLAY3: missing 2560x1440@100 detailed"), std::string::npos) << drifted.out;
    EXPECT_NE(drifted.out.find("DISPLAY4: missing 1600x900@60 cvt"), std::string::npos) << drifted.out;
    const CtlResult imported = ctl({"import", baseline, "--match-monitors"});
    EXPECT_EQ(imported.exitCode, 0) << imported.out << imported.err;
    // --exact also rules out overrides beyond the file's, so each monitor got its own mode and not
    // the other's too. The two counts after it ask the same of the list.
    EXPECT_EQ(ctl({"check", baseline, "--match-monitors", "--exact"}).exitCode, 0);
    EXPECT_EQ(overridesOf().at("DISPLAY3").size(), 1u);
    EXPECT_EQ(overridesOf().at("DISPLAY4").size(), 1u);
}

/* A monitor whose maker wrote no ID and Latin-1 texts ("Écran 24²",
 * "Nº 0042"), on a bench of its own and on one where it is DISPLAY2: the
 * EDID's report and the export are JSON, and the export reads back. */
TEST_F(CtlOnEdidMonitors, AMonitorsLatin1TextsAndNoMakerAreExportedAndReadBack)
{
    // The name and the serial text carry bytes above 0x7f. The literal is split after \xc9 because
    // a hex escape takes in all hex digits that follow, and the c of the next word is one.
    writeEdid("latin.bin",
              EdidBuilder()
                  .maker("@@@")
                  .productCode(0)
                  .name("\xc9"
                        "cran 24\xb2")
                  .serialText("N\xba 0042")
                  .detailedTiming(zerdanNative())
                  .bytes());
    // The same two monitors with their places exchanged. A match by display name would put the
    // override on the wrong one in bench D, while a match by monitor has to follow the EDID.
    writeText("bench-c.json", bench({{"DISPLAY1", "latin.bin"}, {"DISPLAY2", "arvel.bin"}}));
    writeText("bench-d.json", bench({{"DISPLAY1", "arvel.bin"}, {"DISPLAY2", "latin.bin"}}));
    useBench("c");
    const CtlResult report = ctl({"edid", "DISPLAY1", "--json"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    // The expected texts are UTF-8, as JSON requires, and follow code page 437: 0xC9 becomes
    // U+2554, 0xB2 becomes U+2593 and 0xBA becomes U+2551. The Latin-1 letters of the maker are
    // not restored, but the reading is the same each time, so the texts can be matched.
    const nlohmann::json identity = nlohmann::json::parse(report.out).at("identity");
    EXPECT_EQ(identity.at("name"),
              "\xe2\x95\x94"
              "cran 24\xe2\x96\x93");
    EXPECT_EQ(identity.at("serialText"), "N\xe2\x95\x91 0042");
    EXPECT_EQ(identity.at("maker"), "@@@");

    ASSERT_EQ(ctl({"add", "1600x900@60", "--standard", "cvt", "--display", "DISPLAY1"}).exitCode, 0);
    const std::string baseline = dir.path("baseline.json");
    const CtlResult exported = ctl({"export", baseline});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Reads the export back on the machine that made it. The maker "@@@" has to be accepted in a
    // file, though "zr" is refused by the import suite above, or such a monitor could be exported
    // and not imported.
    const CtlResult clean = ctl({"check", baseline, "--match-monitors", "--exact"});
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;

    useBench("d");
    const CtlResult imported = ctl({"import", baseline, "--match-monitors"});
    EXPECT_EQ(imported.exitCode, 0) << imported.out << imported.err;
    // The override was made on DISPLAY1 and arrives on DISPLAY2, where the monitor is now. The
    // Arvel on DISPLAY1 gets nothing.
    EXPECT_EQ(overridesOf().at("DISPLAY2").size(), 1u);
    EXPECT_TRUE(overridesOf().at("DISPLAY1").empty());
}

// A mode and the standard to add it with. The size and rate are given once more as numbers,
// because the list holds them as numbers and the test compares them without parsing the text.
struct ModernMode {
    const char *mode;
    const char *standard;
    int width;
    int height;
    int refreshRate;
};

class CtlModernModes : public CtlOn4KMonitor, public testing::WithParamInterface<ModernMode> {};

TEST_P(CtlModernModes, AreAddedWithAStandardDrellikctlOffers)
{
    const ModernMode &mode = GetParam();
    // Names no display and expects a single line of output, as this topology has one display.
    const CtlResult added = ctl({"add", mode.mode, "--standard", mode.standard});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "DISPLAY1: written\n");
    // The standards the program computes are written as detailed timings.
    const std::string listedAs = DisplayTiming::findStandard(mode.standard)->computedByDriver() ? mode.standard
                                                                                                : "detailed";
    // A standard the driver computes is listed under its own name, as cvt is. One that drellikctl
    // computes, such as cvt-rb2, reaches the driver as finished numbers and is listed as detailed.
    EXPECT_EQ(overridesOfMode(mode.width, mode.height, mode.refreshRate, listedAs), 1);
}

// 3840x2160@60 appears with two standards, so a test's name is made of both the mode and the
// standard; names within a suite must not repeat.
INSTANTIATE_TEST_SUITE_P(OnA4KMonitor, CtlModernModes,
                         testing::Values(ModernMode{"3840x2160@30", "cvt", 3840, 2160, 30},
                                         ModernMode{"3840x2160@50", "gtf", 3840, 2160, 50},
                                         ModernMode{"3840x2160@60", "cvt-rb2", 3840, 2160, 60},
                                         ModernMode{"2560x1440@120", "cvt-rb2", 2560, 1440, 120},
                                         ModernMode{"2560x1600@120", "dmt", 2560, 1600, 120},
                                         ModernMode{"3440x1440@100", "cvt-rb", 3440, 1440, 100},
                                         ModernMode{"3840x1600@60", "cvt", 3840, 1600, 60},
                                         ModernMode{"3840x2400@60", "cvt-rb2", 3840, 2400, 60},
                                         ModernMode{"1920x1080@120", "cvt", 1920, 1080, 120},
                                         ModernMode{"3840x2160@60", "cvt-rb3", 3840, 2160, 60},
                                         ModernMode{"2560x1440@120", "ovt", 2560, 1440, 120}),
                         [](const testing::TestParamInfo<ModernMode> &info) {
                             std::string name = info.param.mode + std::string("_") + info.param.standard;
                             // GoogleTest allows letters, digits and underscores in a name, so
                             // "3840x2160@60_cvt-rb2" becomes "3840x2160_60_cvt_rb2". The cast
                             // matters because isalnum() is undefined for a negative char.
                             for (char &c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

/* Modes of today's monitors beyond the input dialog's old fields (3840
 * wide, 120 Hz), by each way drellikctl writes one: whatever it writes it
 * lists, applies, exports, checks and imports again. */
struct BeyondOldFields {
    // The way of writing a mode, and what the list must then show for it. The later steps use the
    // mode's name alone and are the same for all rows.
    const char *name;
    std::vector<std::string> add;
    std::string input; /* standard input of add */
    // The name under which the mode is applied, kept and removed afterwards, which for the
    // modeline row differs from the name inside the modeline.
    std::string mode;
    int width;
    int height;
    int refreshRate;
    // Either "detailed" for a timing that drellikctl computed or was given, or the name of the
    // standard that the driver computes by itself.
    const char *listedAs;
};

class CtlBeyondOldFields : public CtlOn4KMonitor, public testing::WithParamInterface<BeyondOldFields> {};

TEST_P(CtlBeyondOldFields, AreAddedListedAppliedExportedCheckedAndImported)
{
    const BeyondOldFields &row = GetParam();
    // An ASSERT, as all later steps work on this override. The input is used by the modeline row,
    // whose add command reads standard input.
    const CtlResult added = ctl(row.add, row.input);
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(overridesOfMode(row.width, row.height, row.refreshRate, row.listedAs), 1);

    // Started as a process of its own so that the question can be awaited and answered with yes;
    // the mode then stays on while the export and the removal run.
    CtlProcess applied(DRELLIKCTL_PROGRAM, {"apply", "DISPLAY1", row.mode, "--timeout", "600"}, machine);
    ASSERT_TRUE(applied.waitForOutput("Keep " + row.mode + " on DISPLAY1? "));
    applied.write("y\n");
    const CtlResult kept = applied.finish();
    EXPECT_EQ(kept.exitCode, 0) << kept.out << kept.err;
    EXPECT_NE(kept.out.find("DISPLAY1: kept " + row.mode + "\n"), std::string::npos) << kept.out;

    const std::string file = dir.path("overrides.json");
    ASSERT_EQ(ctl({"export", file}).exitCode, 0);
    const CtlResult checked = ctl({"check", file});
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    // Removes the override so that the import has to bring it back. The count of 0 in between
    // proves that the 1 at the end comes from the file and not from the first add.
    ASSERT_EQ(ctl({"remove", row.mode}).exitCode, 0);
    EXPECT_EQ(overridesOfMode(row.width, row.height, row.refreshRate, row.listedAs), 0);
    const CtlResult imported = ctl({"import", file});
    EXPECT_EQ(imported.exitCode, 0) << imported.out << imported.err;
    EXPECT_EQ(overridesOfMode(row.width, row.height, row.refreshRate, row.listedAs), 1);
}

// Covers the three ways an override comes about: timed by drellikctl, given as a modeline, and
// timed by the driver. The modeline runs at 346500000 / (2080 x 1157) = 143.98 Hz, which is listed
// as the whole rate 144.
INSTANTIATE_TEST_SUITE_P(
    OnA4KMonitor, CtlBeyondOldFields,
    testing::Values(
        BeyondOldFields{"Rate144ByDrellik", {"add", "2560x1440@144", "--standard", "cvt-rb2"}, "", "2560x1440@144",
                        2560, 1440, 144, "detailed"},
        BeyondOldFields{"Rate144ByModeline", {"add-modeline", "-"},
                        "Modeline \"1920x1080_144.00_rb1\" 346.50 1920 1968 2000 2080 1080 1083 1088 1157 +hsync "
                        "-vsync\n",
                        "1920x1080@144", 1920, 1080, 144, "detailed"},
        BeyondOldFields{"Rate144ByTheDriver", {"add", "1920x1080@144", "--standard", "cvt"}, "", "1920x1080@144",
                        1920, 1080, 144, "cvt"},
        BeyondOldFields{"Wide5120ByDrellik", {"add", "5120x1440@60", "--standard", "cvt-rb2"}, "", "5120x1440@60",
                        5120, 1440, 60, "detailed"},
        BeyondOldFields{"Wide5120ByTheDriver", {"add", "5120x1440@30", "--standard", "cvt"}, "", "5120x1440@30",
                        5120, 1440, 30, "cvt"}),
    [](const testing::TestParamInfo<BeyondOldFields> &info) { return std::string(info.param.name); });

/* The operator's way from a refusal to a mode that works. */
/* The monitor takes up to 600 MHz; the driver says only no. A standard
 * is named only where an override the display holds shows the driver
 * takes its clock and line rate, and following the hint then works. */
TEST_F(CtlOn4KMonitor, RefusedAddNamesTheNumbersAndTheStandardThatFits)
{
    // The display holds no override yet, so there is nothing to show what the driver accepts, and
    // no other standard is suggested. The message gives the numbers the mode needs and leaves the
    // limit open.
    const CtlResult blind = ctl({"add", "3840x2160@60", "--standard", "cvt"});
    EXPECT_EQ(blind.exitCode, 1);
    EXPECT_EQ(blind.out, "DISPLAY1: refused by the driver\n");
    EXPECT_EQ(blind.err,
              kNoEdidNote + "Could not add video mode!\n3840x2160@60 by cvt needs a pixel clock of 712.75 MHz and a "
              "line rate of 134.177 kHz; the driver does not say which of its limits the mode exceeds\n");

    // Gives the display an override of 542.25 MHz and 152.660 kHz. It serves as proof of what the
    // driver takes: 522.61 MHz by cvt-rb2 is less, so that standard can now be named in the hint.
    ASSERT_EQ(ctl({"add", "2560x1440@100", "--standard", "cvt"}).exitCode, 0);
    const CtlResult hinted = ctl({"add", "3840x2160@60", "--standard", "cvt"});
    EXPECT_EQ(hinted.exitCode, 1);
    EXPECT_EQ(hinted.err,
              kNoEdidNote + "Could not add video mode!\n3840x2160@60 by cvt needs a pixel clock of 712.75 MHz and a "
              "line rate of 134.177 kHz; try --standard cvt-rb2 (522.61 MHz): the display holds an override of "
              "542.25 MHz and 152.660 kHz\n");
    // 612.46 MHz by cvt-rb2 is more than the monitor takes: not offered.
    const CtlResult beyond = ctl({"add", "3840x2160@70", "--standard", "cvt"});
    // The proof reaches up to 542.25 MHz, and 612.46 MHz is beyond it. The next line confirms that
    // the hint would have been wrong, as the driver refuses that standard too.
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_EQ(beyond.err.find("cvt-rb"), std::string::npos) << beyond.err;
    EXPECT_EQ(ctl({"add", "3840x2160@70", "--standard", "cvt-rb2"}).exitCode, 1);

    // Stopped before the driver is asked, which is why standard output has no line for the
    // display. The record counts the clock in steps of 10 kHz up to 65535 of them, which makes
    // 655.35 MHz, and 1075.80 MHz cannot be expressed.
    const CtlResult tooLarge = ctl({"add", "3840x2160@120", "--standard", "cvt-rb2"});
    EXPECT_EQ(tooLarge.exitCode, 1);
    EXPECT_EQ(tooLarge.out, "");
    EXPECT_NE(tooLarge.err.find("needs 1075.80 MHz; the driver's record holds at most 655.35 MHz"), std::string::npos)
        << tooLarge.err;
    // The single override is the 1440p one added as proof; none of the refused attempts left
    // anything behind.
    EXPECT_EQ(overridesOf()["DISPLAY1"].size(), 1u);

    // Follows the hint given above, which must lead to a mode that is accepted.
    EXPECT_EQ(ctl({"add", "3840x2160@60", "--standard", "cvt-rb2"}).exitCode, 0);
}

/* A format by its code: timed from the library's tables, added as the
 * detailed timing `timing` shows, refused with the record's limit or with
 * what the code lacks. */
TEST_F(CtlOn4KMonitor, FormatCodesAreTimedFromTheTablesAndAddedAsShown)
{
    const CtlResult shown = ctl({"timing", "--vic", "97", "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // Takes the expected timing from the library's table, brought to the form of the driver's
    // record, where the clock has steps of 10 kHz. Comparing with the unrounded table entry would
    // fail for codes whose clock falls between two steps.
    const DisplayTiming::Timing vic97 = DisplayTiming::asRecorded(
        DisplayTiming::videoFormatTiming(*DisplayTiming::findVideoFormat(DisplayTiming::VideoFormatCodes::Vic, 97),
                                         false));
    const nlohmann::json timing = nlohmann::json::parse(shown.out).at("timing");
    EXPECT_EQ(timing.at("hTotal"), vic97.hTotal);
    EXPECT_EQ(timing.at("vTotal"), vic97.vTotal);
    EXPECT_EQ(timing.at("pixelClockKHz"), 594000);
    const CtlResult added = ctl({"add", "--vic", "97"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The JSON object of timing and that of the list have the same members, so they can be
    // compared whole: what was shown is what was written.
    EXPECT_EQ(overridesOf()["DISPLAY1"].at(0).at("timing"), timing);

    const CtlResult tooFast = ctl({"add", "--vic", "118"});
    // The clock of 1188 MHz does not fit the record, but that limit concerns detailed timings. The
    // driver's own standards are stored by name and rate, so the message can offer them for the
    // same mode.
    EXPECT_EQ(tooFast.exitCode, 1);
    EXPECT_EQ(tooFast.err, "VIC 118 needs 1188.00 MHz; the driver's record holds at most 655.35 MHz; the driver's "
                           "own standards can make 3840x2160@120: --standard cvt or gtf.\nNothing was written.\n");
    // Only within the sizes the driver's own standards take, and not at a
    // rate they do not name (59.94 Hz).
    const CtlResult large = ctl({"timing", "--vic", "194"});
    EXPECT_EQ(large.exitCode, 1);
    EXPECT_NE(large.out.find("holds at most 655.35 MHz"), std::string::npos) << large.out;
    EXPECT_NE(large.out.find("own standards can make 7680x4320@24"), std::string::npos) << large.out;
    // A video rate by its code is asked exactly (24000/1001), which the
    // table's clock in the record's 10 kHz steps misses and --exact-rate
    // reaches.
    const CtlResult vic32 = ctl({"timing", "--vic", "32", "--ntsc"});
    // The exact clock would be 74.25 MHz x 1000/1001 = 74.175824 MHz. Rounded to the record's
    // steps it is 74.18 MHz, which over 2750 x 1125 gives 23.977374 Hz, 56.30 millionths too fast.
    EXPECT_NE(vic32.out.find("Rate reached: 23.977374 Hz (24000/1001 Hz asked: +56.30 ppm)"), std::string::npos)
        << vic32.out;
    const CtlResult vic32Exact = ctl({"timing", "--vic", "32", "--ntsc", "--exact-rate"});
    EXPECT_NE(vic32Exact.out.find("Rate reached: 23.976024 Hz (24000/1001 Hz asked: +0.00 ppm)"), std::string::npos)
        << vic32Exact.out;
    const CtlResult videoRate = ctl({"timing", "--vic", "118", "--ntsc"});
    // The rate here is 119.88 Hz. The driver's standards are asked for in whole hertz, so offering
    // them would mean another rate than the one wanted, and the hint has to be absent.
    EXPECT_EQ(videoRate.exitCode, 1);
    EXPECT_EQ(videoRate.out.find("own standards"), std::string::npos) << videoRate.out;
    // Still the one override of VIC 97: neither the refused add nor any of the timing commands
    // wrote anything.
    EXPECT_EQ(overridesOf()["DISPLAY1"].size(), 1u);

    const CtlResult noVideoRate = ctl({"timing", "--vic", "31", "--ntsc"});
    // A code without a video rate is a question that makes no sense and ends with 2, as a mistyped
    // option does. A timing that exists but does not fit the record ends with 1.
    EXPECT_EQ(noVideoRate.exitCode, 2);
    EXPECT_EQ(noVideoRate.err, "VIC 31 at the video rate (x 1000/1001): VIC 31 has no video rate (x 1000/1001)\n");
    const CtlResult both = ctl({"timing", "1920x1080@60", "--vic", "16"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("a mode or --vic, --hdmi-vic or --dmt-id, not both"), std::string::npos) << both.err;

    const CtlResult dmt = ctl({"timing", "--dmt-id", "0x52", "--modeline"});
    EXPECT_EQ(dmt.exitCode, 0) << dmt.err;
    EXPECT_EQ(dmt.out, "Modeline \"DMTID0x52\" 148.50  1920 2008 2052 2200  1080 1084 1089 1125 +HSync +VSync\n");
    // A modeline is not bound to the driver's record, so the clock is printed with all its
    // decimals: 297 MHz x 1000/1001 = 296.703297 MHz.
    const CtlResult ntsc = ctl({"timing", "--hdmi-vic", "3", "--ntsc", "--modeline"});
    EXPECT_EQ(ntsc.exitCode, 0) << ntsc.err;
    EXPECT_EQ(ntsc.out,
              "Modeline \"HDMIVIC3_ntsc\" 296.703297  3840 5116 5204 5500  2160 2168 2178 2250 +HSync +VSync\n");
}

/* standards lists the table's standards, and --vics every code with
 * whether the record holds it. */
TEST_F(CtlOn4KMonitor, StandardsListTheTableAndTheCodes)
{
    const CtlResult standards = ctl({"standards"});
    ASSERT_EQ(standards.exitCode, 0) << standards.err;
    // The names are taken from the library, so a standard added there must appear in the output.
    // The space after the name keeps "cvt" from being found in the line of "cvt-rb".
    for (const std::string &name : DisplayTiming::standardNames())
        EXPECT_NE(standards.out.find("\n  " + name + " "), std::string::npos) << name;

    const CtlResult vics = ctl({"standards", "--vics"});
    ASSERT_EQ(vics.exitCode, 0) << vics.err;
    EXPECT_NE(vics.out.find("\nVIC 16: 1920x1080, 60 Hz (59.9401 Hz with --ntsc), 16:9, 148.500 MHz: the record "
                            "holds it\n"),
              std::string::npos);
    EXPECT_NE(vics.out.find("\nVIC 118: 3840x2160, 120 Hz (119.8801 Hz with --ntsc), 16:9, 1188.000 MHz: does not "
                            "fit the driver's record: needs 1188.00 MHz; the driver's record holds at most 655.35 "
                            "MHz\n"),
              std::string::npos);
    // Only the counts are wanted; both calls store theirs in the second argument, and the tables
    // they return are left aside.
    std::size_t vicCount = 0, hdmiCount = 0;
    DisplayTiming::videoFormats(DisplayTiming::VideoFormatCodes::Vic, vicCount);
    DisplayTiming::videoFormats(DisplayTiming::VideoFormatCodes::HdmiVic, hdmiCount);
    std::size_t lines = 0;
    // Counts the newlines, one for each line printed. The search resumes just behind the newline
    // found, otherwise the loop would find the same one for ever.
    for (std::size_t at = 0; (at = vics.out.find('\n', at)) != std::string::npos; ++at)
        ++lines;
    // One line for each code of both tables and none besides, so a code left out or a line without
    // a code shows.
    EXPECT_EQ(lines, vicCount + hdmiCount);
}

/* timing --json gives the library's timing as the record holds it, in
 * the members of the list's override timing: what add then writes. */
TEST_F(CtlOn4KMonitor, TimingJsonIsTheLibrarysTimingAndWhatAddWrites)
{
    const CtlResult shownTiming = ctl({"timing", "3840x2160@60", "--standard", "cvt-rb2", "--json"});
    ASSERT_EQ(shownTiming.exitCode, 0) << shownTiming.err;
    const nlohmann::json document = nlohmann::json::parse(shownTiming.out);
    EXPECT_EQ(document.at("format"), "drellikctl-timing");
    EXPECT_EQ(document.at("version"), 3);
    // A string and not a number, because a rate can also be asked for as a fraction such as
    // 24000/1001, which a number would not keep exactly.
    EXPECT_EQ(document.at("rateAsked"), "60");

    // Computes the same mode in the test with the library's own function. The program's output is
    // thus compared with the library and not with numbers copied into the test.
    const DisplayTiming::TimingResult computed = DisplayTiming::computeTiming(
        DisplayTiming::Standard::CvtReducedBlanking2, 3840, 2160, 60.0);
    ASSERT_TRUE(computed.ok) << computed.error;
    const DisplayTiming::Timing t = DisplayTiming::asRecorded(computed.timing);
    // All ten members have to be there and no others, as JSON objects compare whole. The clock is
    // kept in Hz by the library and given in kHz in the document, hence the division by 1000.
    const nlohmann::json expected{
        {"hTotal", t.hTotal},         {"hDisplay", t.hDisplay},     {"hSyncStart", t.hSyncStart},
        {"hSyncWidth", t.hSyncWidth}, {"vTotal", t.vTotal},         {"vDisplay", t.vDisplay},
        {"vSyncStart", t.vSyncStart}, {"vSyncWidth", t.vSyncWidth}, {"pixelClockKHz", t.pixelClockHz / 1000},
        {"interlaced", false}};
    EXPECT_EQ(document.at("timing"), expected);

    ASSERT_EQ(ctl({"add", "3840x2160@60", "--standard", "cvt-rb2"}).exitCode, 0);
    // Closes the circle: the timing shown beforehand, the library's and the one in the driver's
    // record are the same.
    EXPECT_EQ(overridesOf()["DISPLAY1"].at(0).at("timing"), document.at("timing"));
}

/* A video rate typed as a fraction: --exact-rate's timing lands within a
 * millionth, and add --exact-rate writes that timing. */
TEST_F(CtlOn4KMonitor, ExactRateTimingIsWhatAddWrites)
{
    // The words both commands share, put together once. The comparison at the end means something
    // only if timing and add were asked for exactly the same.
    const std::vector<std::string> mode{"3840x2160@24000/1001", "--standard", "cvt-rb2", "--exact-rate"};
    std::vector<std::string> timing{"timing"};
    timing.insert(timing.end(), mode.begin(), mode.end());
    timing.push_back("--json");
    const CtlResult shownTiming = ctl(timing);
    ASSERT_EQ(shownTiming.exitCode, 0) << shownTiming.err;
    const nlohmann::json document = nlohmann::json::parse(shownTiming.out);
    EXPECT_EQ(document.at("rateAsked"), "24000/1001");
    // The error may lie on either side, so its absolute value is taken. One millionth of 23.976 Hz
    // is about 0.000024 Hz, far finer than what rounding the clock to 10 kHz would give by itself.
    EXPECT_LE(std::abs(document.at("rateErrorPpm").get<double>()), 1.0);

    std::vector<std::string> add{"add"};
    add.insert(add.end(), mode.begin(), mode.end());
    ASSERT_EQ(ctl(add).exitCode, 0);
    EXPECT_EQ(overridesOf()["DISPLAY1"].at(0).at("timing"), document.at("timing"));
}

/* A modeline pasted as words (its -hsync is no option of drellikctl's) or
 * piped from drellikctl's own timing, and the list giving both back. */
TEST_F(CtlOn4KMonitor, ModelinesGoInAsTheToolsPrintThemAndComeBackOut)
{
    // The words arrive as separate arguments, as a shell splits a pasted line. -hsync begins like
    // an option and must be read as part of the modeline. The clock gives 173000000 / (2576 x
    // 1120) = 59.96 Hz, so the override is listed as 1920x1080@60.
    const CtlResult words = ctl({"add-modeline", "Modeline", "1920x1080_60.00", "173.00", "1920", "2048", "2248",
                                 "2576", "1080", "1083", "1088", "1120", "-hsync", "+vsync"});
    EXPECT_EQ(words.exitCode, 0) << words.err;
    EXPECT_EQ(words.out, "DISPLAY1: written\n");
    // Two notes in a fixed order: what was dropped from the modeline, then that no EDID was there
    // to check against. Neither keeps the mode from being written.
    EXPECT_EQ(words.err,
              "Note: the sync polarities (-hsync +vsync) are dropped: the driver's record has none.\n" + kNoEdidNote);

    const CtlResult modeline = ctl({"timing", "2560x1440@120", "--standard", "cvt-rb2", "--modeline"});
    ASSERT_EQ(modeline.exitCode, 0) << modeline.err;
    // 483120000 / (2640 x 1525) = 120 Hz exactly. The name holds the mode and its standard with
    // underscores, unlike the names the list gives.
    EXPECT_EQ(modeline.out,
              "Modeline \"2560x1440_120_cvt-rb2\" 483.12  2560 2568 2600 2640  1440 1511 1519 1525 +HSync -VSync\n");
    const CtlResult piped = ctl({"add-modeline", "-"}, modeline.out);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;

    const CtlResult listed = ctl({"list", "--modelines"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    // The list names each line by its mode and leaves out the sync polarities, since the record
    // has none to give back. The clocks and all eight positions must return as they went in.
    EXPECT_EQ(listed.out,
              std::string(kModelineNamesComment) + "\n# DISPLAY1\n"
              "Modeline \"1920x1080@60\" 173.00  1920 2048 2248 2576  1080 1083 1088 1120\n"
              "Modeline \"2560x1440@120\" 483.12  2560 2568 2600 2640  1440 1511 1519 1525\n");

    // The list is read back whole: a name picks a line of it, which gives
    // the same override, listed as before.
    ASSERT_EQ(ctl({"remove", "2560x1440@120"}).exitCode, 0);
    // The list has two modelines and a comment, so --name says which one is meant. The name is the
    // list's own, mode and rate with an @.
    const CtlResult picked = ctl({"add-modeline", "--name", "2560x1440@120", "-"}, listed.out);
    EXPECT_EQ(picked.exitCode, 0) << picked.err;
    // Equal to the earlier text as a whole, which includes the order: the override removed and
    // added again was the last one before and is the last one now.
    EXPECT_EQ(ctl({"list", "--modelines"}).out, listed.out);
}

} // namespace
