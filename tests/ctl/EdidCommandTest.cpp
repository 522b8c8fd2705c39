/* SPDX-License-Identifier: MIT */
/*
 * drellikctl edid on EDIDs the tests build, through the program on the
 * fake display library: what it prints as text and JSON, standard input,
 * a display whose monitor gives no EDID, and each malformed input refused
 * with its message and exit code, the driver written nothing.
 */
#include "MonitorEdidReasons.h"
#include "CtlProgram.h"
#include "EdidBuilder.h"
#include "EdidBytes.h"
#include "EdidCommand.h"
#include "ExitCodes.h"
#include "FakeDisplayLibrary.h"
#include "JsonMembers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

// Tests the edid command inside the test process, against a fake display library and EDIDs put
// together by EdidBuilder. Most tests write bytes to a temporary file and pass its path through
// CtlEdid::run, then compare the exit code and the out and err streams; two build an EdidCommand
// directly, to replace standard input or the display reader. The valid cases share the EDID from
// arvelEdid, and three of the malformed ones are that EDID with one thing spoiled, so a change to
// it moves the expected texts, numbers and messages further down.
DisplayTiming::Timing panel2560x1440()
{
    // The totals are 2560+48+32+80 = 2720 pixels and 1440+3+5+33 = 1481 lines. 241500 kHz / 2720
    // gives the 88.787 kHz line rate expected below, and that over 1481 lines gives 59.9506 Hz.
    return progressiveTiming(2560, 48, 32, 80, 1440, 3, 5, 33, 241500);
}

/* 1920x1080i at 60 fields a second, as an interlaced descriptor holds it. */
DisplayTiming::Timing interlaced1080()
{
    // A line is 1920+88+44+148 = 2200 pixels, so 74250 kHz gives 33.750 kHz. Over the 1125 lines
    // of a whole frame that is 30 frames, or 60 fields, a second. The vertical numbers count the
    // lines of both fields.
    DisplayTiming::Timing timing = progressiveTiming(1920, 88, 44, 148, 1080, 4, 10, 31, 74250);
    timing.vTotal = 1125;
    timing.interlaced = true;
    timing.hSyncPolarity = DisplayTiming::SyncPolarity::Negative;
    timing.vSyncPolarity = DisplayTiming::SyncPolarity::Positive;
    return timing;
}

EdidRange cvtRange()
{
    // The arguments are 48-144 Hz, 30-230 kHz and 600 MHz; the JSON test expects the last as
    // 600000 kHz.
    EdidRange range = rangeLimits(48, 144, 30, 230, 600);
    range.cvt = true;
    return range;
}

std::vector<uint8_t> arvelEdid()
{
    // Gives two blocks of 128 bytes, a base block and one extension. The order of the calls
    // matters: the first detailed timing is the one expected as preferred, and the tests find
    // timings and formats by their position.
    return EdidBuilder()
        .maker("QXV")
        .productCode(0x2a51)
        .serialNumber(987654)
        .serialText("AV27-0042")
        .name("Arvel 27Q")
        .manufactured(12, 2024)
        .range(cvtRange())
        .detailedTiming(panel2560x1440())
        .detailedTiming(interlaced1080())
        .videoFormat(16, true)
        .videoFormat(4)
        .bytes();
}

std::string writeBytes(const std::string &name, const std::string &bytes)
{
    // Binary mode keeps a 0x0a byte from being widened on Windows. The unnamed stream is
    // destroyed, and so flushed and closed, at the end of its statement, before the caller gets
    // the path.
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

std::string asString(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

/* One display on the fake library, which edid asks only for its name. */
class CtlEdid : public testing::Test {
protected:
    void SetUp() override
    {
        // The display is called \\.\DISPLAY1 here, while a test may type just display1; the
        // message it then expects carries this full form.
        FakeAdapter &adapter = fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
        fake.addDisplay(adapter, 0, "Arvel 27Q").modes = {fakeMode(2560, 1440, 60.0f)};
    }

    int run(std::vector<std::string> words)
    {
        // The program's name goes in first, as argv[0]. The pointers collected next point into
        // words, so words must not change after this.
        words.insert(words.begin(), "drellikctl");
        std::vector<const char *> argv;
        for (const std::string &word : words)
            argv.push_back(word.c_str());
        // A wait for a line reports the end of input at once, so a command that asked a question
        // could not hang the test.
        const VerbConsole console{[](int, std::string &) { return ConsolePlatform::LineWait::EndOfInput; }, [] {}, [] { return 0; },
                                  [] {}};
        return CtlProgram("drellikctl", console, out, err).run(int(argv.size()), argv.data());
    }

    /* Every call to the driver that changes something. */
    int writes() const
    {
        // A call counts as a write when its name contains "_Set"; the tests that expect 0 rest on
        // that naming.
        int count = 0;
        for (const std::string &name : fake.callNames(true))
            count += name.find("_Set") != std::string::npos ? 1 : 0;
        return count;
    }

    FakeDisplayLibrary fake;
    // These collect the output of run and are not cleared between calls; each test calls run at
    // most once, so exact comparisons see one command's output.
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CtlEdid, PrintsWhatTheMonitorSaysAndTheLimitsModesAreHeldTo)
{
    const std::string path = writeBytes("arvel.bin", asString(arvelEdid()));
    EXPECT_EQ(run({"edid", path}), ExitSuccess) << err.str();
    const std::string text = out.str();
    // Each line is searched for on its own, so neither the order nor extra lines are checked. The
    // line end in each string pins where the line stops, so "60 Hz" followed by more text would
    // not pass.
    for (const char *line : {
             "Monitor: Arvel 27Q\n",
             "  Maker: QXV, product code 0x2a51\n",
             "  Serial: number 987654, text \"AV27-0042\"\n",
             "  Made: week 12 of 2024\n",
             "  EDID 1.4, 1 extension block\n",
             "Range limits, as the monitor states them (CVT):\n",
             "  Vertical: 48-144 Hz\n",
             "  Horizontal: 30-230 kHz\n",
             "  Pixel clock: up to 600.00 MHz\n",
             "  Reduced blanking: taken\n",
             "Limits Drellik holds modes to: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz\n",
             "Preferred timing: 2560x1440 at 59.9506 Hz, line rate 88.787 kHz, pixel clock 241.50 MHz\n",
             "  1. 2560x1440 at 59.9506 Hz, line rate 88.787 kHz, pixel clock 241.50 MHz (preferred)\n",
             "     Horizontal: 2560 displayed, sync start 2608, sync width 32 pixels, total 2720, sync polarity "
             "positive\n",
             "  2. 1920x1080i at 60 Hz (fields), line rate 33.750 kHz, pixel clock 74.25 MHz\n",
             "     Vertical: 1080 displayed, sync start 1084, sync width 10 lines, total 1125, sync polarity "
             "positive, interlaced (both fields)\n",
             "CTA formats:\n",
             "  VIC 16: 1920x1080@60 Hz (native)\n",
             "  VIC 4: 1280x720@60 Hz\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "in:\n" << text;
    EXPECT_EQ(text.find("warnings"), std::string::npos) << text;
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(writes(), 0);
}

TEST_F(CtlEdid, JsonGivesTheSameFieldsUnderTheDocumentsNames)
{
    const std::string path = writeBytes("arvel-json.bin", asString(arvelEdid()));
    // An assertion rather than an expectation, because after a failure there may be no JSON to
    // parse and parse would throw.
    ASSERT_EQ(run({"edid", path, "--json"}), ExitSuccess) << err.str();
    const nlohmann::json document = nlohmann::json::parse(out.str());
    EXPECT_EQ(document[JsonMember::kFormat], kEdidFormat);
    EXPECT_EQ(document[JsonMember::kVersion], kEdidFormatVersion);
    const nlohmann::json &identity = document[JsonMember::kIdentity];
    EXPECT_EQ(identity[JsonMember::kName], "Arvel 27Q");
    EXPECT_EQ(identity[JsonMember::kMaker], "QXV");
    EXPECT_EQ(identity[JsonMember::kProductCode], 0x2a51);
    EXPECT_EQ(identity[JsonMember::kSerialNumber], 987654);
    EXPECT_EQ(identity[JsonMember::kSerialText], "AV27-0042");
    EXPECT_EQ(identity[JsonMember::kMadeWeek], 12);
    EXPECT_EQ(identity[JsonMember::kMadeYear], 2024);
    EXPECT_EQ(document[JsonMember::kEdidVersion], "1.4");
    EXPECT_EQ(document[JsonMember::kExtensionCount], 1);
    const nlohmann::json &range = document[JsonMember::kRangeLimits];
    EXPECT_EQ(range[JsonMember::kMaxVerticalHz], 144);
    EXPECT_EQ(range[JsonMember::kMaxHorizontalKHz], 230);
    EXPECT_EQ(range[JsonMember::kMaxPixelClockKHz], 600000);
    EXPECT_EQ(range[JsonMember::kRangeForm], "cvt");
    EXPECT_EQ(range[JsonMember::kReducedBlanking], true);
    EXPECT_EQ(document[JsonMember::kLimitsHeldTo][JsonMember::kMinVerticalHz], 48);
    const nlohmann::json &timings = document[JsonMember::kDetailedTimings];
    // The size has to be settled before the entries are indexed, as reading past the end of a
    // const array is undefined.
    ASSERT_EQ(timings.size(), 2u);
    EXPECT_EQ(timings[0][JsonMember::kPreferred], true);
    // The sync starts after the front porch: 2560 + 48 = 2608.
    EXPECT_EQ(timings[0][JsonMember::kTiming]["hSyncStart"], 2608);
    EXPECT_EQ(timings[0][JsonMember::kTiming][JsonMember::kPixelClockKHz], 241500);
    EXPECT_EQ(timings[1][JsonMember::kPreferred], false);
    EXPECT_EQ(timings[1][JsonMember::kTiming][JsonMember::kInterlaced], true);
    EXPECT_EQ(timings[1][JsonMember::kTiming]["vTotal"], 1125);
    // The rate is a computed double, so it is compared within a tolerance: 2 * 74250000 / (2200 *
    // 1125) = 60 fields a second.
    EXPECT_NEAR(timings[1][JsonMember::kRefreshRate].get<double>(), 60.0, 1e-9);
    const nlohmann::json &formats = document[JsonMember::kVideoFormats];
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0][JsonMember::kVic], 16);
    EXPECT_EQ(formats[0][JsonMember::kNative], true);
    EXPECT_EQ(formats[0][JsonMember::kWidth], 1920);
    EXPECT_EQ(formats[1][JsonMember::kNative], false);
    // With nothing to warn about the member is still present, as an empty array.
    EXPECT_EQ(document[JsonMember::kWarnings], nlohmann::json::array());
}

TEST_F(CtlEdid, ReadsStandardInputForADash)
{
    std::ostringstream dump;
    // Writes two hex digits per byte, high half first, with nothing between them: 0x2a becomes
    // "2a". The command thus has to accept hex text as well as the raw bytes the file tests use.
    for (const uint8_t byte : arvelEdid())
        dump << "0123456789abcdef"[byte >> 4] << "0123456789abcdef"[byte & 15];
    std::ostringstream output;
    EdidCommand command(output, err);
    command.setStandardInput([&dump](std::size_t) {
        return FilePlatform::ReadResult{FilePlatform::ReadOutcome::Read, dump.str() + "\n", ""};
    });
    // Fails the test if it is called at all: a dash must go to standard input without being looked
    // up as a display.
    command.setDisplayReader([](const std::string &, std::vector<uint8_t> &, std::string &) {
        ADD_FAILURE() << "standard input is no display's name";
        return DisplayEdidLookup::NoSuchDisplay;
    });
    EXPECT_EQ(command.show("-", false), ExitSuccess) << err.str();
    EXPECT_NE(output.str().find("Monitor: Arvel 27Q\n"), std::string::npos) << output.str();
}

TEST_F(CtlEdid, ADisplaysNameIsTriedBeforeAFile)
{
    std::ostringstream output;
    EdidCommand command(output, err);
    // The name must arrive as it was typed. Answering Read hands over the bytes, and no file
    // called DISPLAY1 is created, so the output can only come from here.
    command.setDisplayReader([](const std::string &name, std::vector<uint8_t> &bytes, std::string &) {
        EXPECT_EQ(name, "DISPLAY1");
        bytes = arvelEdid();
        return DisplayEdidLookup::Read;
    });
    EXPECT_EQ(command.show("DISPLAY1", false), ExitSuccess) << err.str();
    EXPECT_NE(output.str().find("Monitor: Arvel 27Q\n"), std::string::npos) << output.str();
}

TEST_F(CtlEdid, ADisplayWhoseMonitorGivesNoEdidIsSaidSo)
{
    // Typed in lower case and without the prefix, the name still finds the display added in SetUp;
    // the fake was given no EDID for it.
    EXPECT_EQ(run({"edid", "display1"}), ExitBadEdid);
    EXPECT_EQ(err.str(), DisplayPlatform::noEdidReason("\\\\.\\DISPLAY1") + "\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(writes(), 0);
}

TEST_F(CtlEdid, AMissingFileIsUnreadable)
{
    const std::string path = testing::TempDir() + "no-such-edid.bin";
    EXPECT_EQ(run({"edid", path}), ExitBadFile);
    // rfind with position 0 tests only for a prefix. The reason after it is left open, since its
    // wording may differ between systems.
    EXPECT_EQ(err.str().rfind(path + ": cannot be read: ", 0), 0u) << err.str();
    EXPECT_EQ(writes(), 0);
}

// The contents are a function, so an input is built only when its test runs, not while the table
// is set up. The name serves both as the test's suffix and in its file name, so it must be unique
// and made of letters, digits or underscores.
struct MalformedCase {
    const char *name;
    std::string (*contents)();
    const char *message; /* after "<path>: " */
};

std::string withBadChecksum()
{
    std::vector<uint8_t> bytes = arvelEdid();
    // Flipping the lowest bit moves the block's sum by one. The expected 0xff, one below 0x00,
    // means the bit was set before; if arvelEdid came to hold an even byte here, the sum would be
    // 0x01 and the message would change.
    bytes[20] ^= 1;
    return asString(bytes);
}

std::string truncated()
{
    std::vector<uint8_t> bytes = arvelEdid();
    // 200 bytes are one whole block and 72 bytes of the second.
    bytes.resize(200);
    return asString(bytes);
}

std::string countPastTheEnd()
{
    std::vector<uint8_t> bytes = arvelEdid();
    // Byte 126 of the base block is the number of extension blocks. The checksums are put right
    // afterwards, so that the count and not the checksum is what gets refused.
    bytes[126] = 2;
    EdidBuilder::fixChecksums(bytes);
    return asString(bytes);
}

// The last two cases meet different limits: 257 * 128 = 32896 bytes is one block more than an EDID
// can have, while the oversized input is one byte over what a file may hold in any form. Hex text
// takes more bytes than the EDID it spells, so the file limit is the larger one.
const MalformedCase kMalformed[] = {
    {"BadChecksum", withBadChecksum, "block 0's checksum is wrong: its bytes add up to 0xff, not 0x00"},
    {"Truncated", truncated, "ends in a short block: 200 bytes are not whole blocks of 128"},
    {"CountPastTheEnd", countPastTheEnd, "block 0 counts 2 extension blocks but only 1 follows"},
    {"Empty", [] { return std::string(); }, "the file is empty"},
    {"NotHex", [] { return std::string("00 ff ff zz\n"); }, "line 1: \"zz\" is not hex"},
    {"MoreThanAnEdid", [] { return std::string(257 * 128, '\0'); },
     "32896 bytes are more than an EDID holds (256 blocks of 128, 32768 bytes)"},
    {"Oversized", [] { return std::string(EdidBytes::kMaxFileBytes + 1, '\0'); },
     "more than 1048576 bytes, more than an EDID file holds in any form"},
};

// Adds the parameter to the CtlEdid fixture, so the malformed cases use the same display, run and
// writes.
class CtlEdidMalformed : public CtlEdid, public testing::WithParamInterface<MalformedCase> {};

TEST_P(CtlEdidMalformed, IsRefusedWithWhatIsWrongAndNothingWritten)
{
    // Each case has its own file name, so cases running at the same time do not overwrite each
    // other's input.
    const std::string path = writeBytes(std::string("malformed-") + GetParam().name + ".bin", GetParam().contents());
    EXPECT_EQ(run({"edid", path}), ExitBadEdid);
    // Compares the whole stream, so the message must be the only thing printed there.
    EXPECT_EQ(err.str(), path + ": " + GetParam().message + "\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(writes(), 0);
}

// Names each test after its case, so a failure shows up as BadChecksum rather than as an index.
INSTANTIATE_TEST_SUITE_P(Inputs, CtlEdidMalformed, testing::ValuesIn(kMalformed),
                         [](const testing::TestParamInfo<MalformedCase> &info) { return std::string(info.param.name); });

} // namespace
