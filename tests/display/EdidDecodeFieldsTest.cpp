/* SPDX-License-Identifier: MIT */
/*
 * The EDID reader against edid-decode, field by field, on the EDIDs of a
 * handful of invented monitors the tests build: identity, range limits
 * (the CVT form's finer clock and reduced blanking, rates past 255 by the
 * offset flags, EDID 1.3 and 1.4), detailed timings in the base block and
 * the CTA extension (the preferred first, interlaced, either polarity, 4K)
 * and format codes with the native flag. edid-decode also checks the
 * builder: it must find nothing wrong with what the tests build.
 */
#include "EdidBuilder.h"
#include "EdidDecode.h"
#include "MonitorEdid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

using DisplayTiming::SyncPolarity;
using DisplayTiming::Timing;

// Works on its own copy, so the timing passed in keeps its polarities.
Timing polarized(Timing timing, SyncPolarity h, SyncPolarity v)
{
    timing.hSyncPolarity = h;
    timing.vSyncPolarity = v;
    return timing;
}

/* 1080i as VIC 5 times it: 60 fields a second, each half a line longer
 * than its 562 lines. */
Timing interlaced1080()
{
    Timing timing = progressiveTiming(1920, 88, 44, 148, 1080, 4, 10, 30, 74250);
    // The frame's parts give 1080 + 4 + 10 + 30 = 1124 lines, two fields of 562. The half line
    // that each field has on top makes 1125, and 74.25 MHz over 2200 x 1125 is 30 frames, or 60
    // fields, a second.
    timing.vTotal = 1125;
    timing.interlaced = true;
    return polarized(timing, SyncPolarity::Positive, SyncPolarity::Positive);
}

// Turns plain limits into the CVT form. quartersOff lowers the clock limit in steps of 0.25 MHz: 3
// on a limit of 230 MHz means 229.25 MHz.
EdidRange cvtRange(EdidRange range, bool reducedBlanking, int quartersOff)
{
    range.cvt = true;
    range.reducedBlanking = reducedBlanking;
    range.clockQuartersOff = quartersOff;
    return range;
}

// One invented monitor. The EDID is built by a function and not stored, so the builder runs inside
// the test and not before main.
struct MonitorCase {
    const char *name;
    EdidBuilder (*build)();
    /* The one warning edid-decode gives, or null: a format code marked
     * native is a second native timing beside the preferred detailed one,
     * and without that one it warns that the first code takes its place. */
    const char *warning = nullptr;
};

// A case's name ends up in the test's name and in the name of its EDID file, so it has to be
// unique and keep to letters and digits.
const MonitorCase kMonitors[] = {
    {"Arvel27Q",
     [] {
         // Two timings of one size that differ in back porch and clock: 241.5 MHz over 2720 x 1481
         // is about 59.95 Hz, 592.5 MHz over 2720 x 1525 about 142.84 Hz. A reader that mixes up
         // the two descriptors is noticed by this.
         return EdidBuilder()
             .maker("QXV")
             .productCode(0x2a51)
             .serialNumber(987654)
             .name("Arvel 27Q")
             .manufactured(12, 2024)
             .range(cvtRange(rangeLimits(48, 144, 30, 230, 600), true, 0))
             .detailedTiming(progressiveTiming(2560, 48, 32, 80, 1440, 3, 5, 33, 241500))
             .detailedTiming(progressiveTiming(2560, 48, 32, 80, 1440, 3, 5, 77, 592500));
     }},
    /* 360 Hz takes the offset flag; the clock is 0.25 MHz short of 850. */
    {"Zerdan360",
     [] {
         // The line rate needs its offset too. A range byte ends at 255, so the limits are kept as
         // 360 = 255 + 105 Hz and 410 = 255 + 155 kHz.
         return EdidBuilder()
             .maker("ZRD")
             .productCode(0x0360)
             .serialText("ZR-360-7781")
             .name("Zerdan 360")
             .manufactured(40, 2025)
             .range(cvtRange(rangeLimits(48, 360, 30, 410, 850), true, 1))
             .detailedTiming(progressiveTiming(1920, 48, 32, 80, 1080, 3, 5, 23, 332350));
     }},
    /* The CVT form without reduced blanking. */
    {"Talvo24",
     [] {
         // Three quarters off make the limit 229.25 MHz, which only the finer clock of the CVT
         // form can state.
         return EdidBuilder()
             .maker("TLV")
             .productCode(0x0024)
             .serialNumber(11)
             .name("Talvo 24")
             .manufactured(3, 2019)
             .range(cvtRange(rangeLimits(50, 76, 31, 92, 230), false, 3))
             .detailedTiming(progressiveTiming(1920, 48, 32, 80, 1200, 3, 6, 26, 154000));
     }},
    /* EDID 1.3: default GTF, a clock in 10 MHz steps, a serial text only. */
    {"Kestal19",
     [] {
         // The two sync polarities differ, so a reader that swaps them is caught.
         return EdidBuilder()
             .version(3)
             .maker("KSL")
             .productCode(0xbe19)
             .serialText("K19-000311")
             .name("Kestal 19")
             .manufactured(51, 2009)
             .range(rangeLimits(56, 75, 30, 81, 140))
             .detailedTiming(polarized(progressiveTiming(1440, 80, 152, 232, 900, 3, 6, 25, 106500),
                                       SyncPolarity::Negative, SyncPolarity::Positive));
     }},
    /* A format code as the native format. */
    {"Mireth24",
     [] {
         // The first code carries the native flag while a detailed timing is the preferred one,
         // which is what brings the warning expected below.
         return EdidBuilder()
             .maker("MRH")
             .productCode(0x1f24)
             .serialNumber(77001)
             .name("Mireth 24")
             .manufactured(22, 2021)
             .range(cvtRange(rangeLimits(49, 61, 30, 68, 150), true, 2))
             .detailedTiming(polarized(progressiveTiming(1920, 88, 44, 148, 1080, 4, 5, 36, 148500),
                                       SyncPolarity::Positive, SyncPolarity::Positive))
             .videoFormat(16, true)
             .videoFormat(4)
             .videoFormat(2);
     },
     "CTA-861: Multiple native progressive timings are defined."},
    /* Range limits only, 4K in the base block, 1080i in the extension,
     * formats with the native flag and a 5K one. */
    {"Orvane4K",
     [] {
         // A base block has four descriptors, and range and name take two of them. That leaves
         // room for two of the four timings, so the reader has to go on collecting them in the
         // extension. No code is marked native here, and no warning is expected.
         return EdidBuilder()
             .maker("ORV")
             .productCode(0x4b01)
             .serialNumber(4242)
             .name("Orvane 4K")
             .manufactured(7, 2022)
             .range(rangeLimits(24, 75, 15, 140, 750))
             .detailedTiming(polarized(progressiveTiming(3840, 176, 88, 296, 2160, 8, 10, 72, 594000),
                                       SyncPolarity::Positive, SyncPolarity::Positive))
             .detailedTiming(polarized(progressiveTiming(1920, 88, 44, 148, 1080, 4, 5, 36, 148500),
                                       SyncPolarity::Positive, SyncPolarity::Positive))
             .detailedTiming(polarized(progressiveTiming(1280, 110, 40, 220, 720, 5, 5, 20, 74250),
                                       SyncPolarity::Positive, SyncPolarity::Positive))
             .detailedTiming(interlaced1080())
             .videoFormat(97)
             .videoFormat(16)
             .videoFormat(4)
             .videoFormat(5)
             .videoFormat(125);
     }},
};

/* What edid-decode says of an EDID, read from its text. */
struct Decoded {
    std::string maker;
    // No product code is negative, so a report without a model line cannot pass for a match.
    long model = -1;
    // Stays 0 when the report has no such line, and is then compared with a serial number of 0
    // from the reader.
    long serialNumber = 0;
    std::string serialText;
    std::string name;
    int week = 0;
    int year = 0;
    std::string version;
    int extensionBlocks = 0;
    bool preferredFirst = false;
    bool hasRange = false;
    std::string rangeKind;
    int minV = 0, maxV = 0, minH = 0, maxH = 0;
    double maxClockMHz = 0;
    bool reducedBlanking = false;
    struct Dtd {
        int width = 0;
        int height = 0;
        bool interlaced = false;
        double rateHz = 0;
        double lineKHz = 0;
        double clockMHz = 0;
        // Lines and pixels are kept as the report counts them, which for an interlaced timing is
        // per field.
        std::map<std::string, int> values; /* Hfront ... Vback; Hpol and Vpol 1 for P */
    };
    // In the order of the report, as the tests compare entry by entry.
    std::vector<Dtd> dtds;
    // The code, and whether the report marks it as native.
    std::vector<std::pair<int, bool>> vics;
    std::vector<std::string> warnings;
    bool failures = false;
    // Set only by the closing PASS line, so a report that is cut short or empty does not count as
    // conforming.
    bool conforms = false;
};

// Cuts at the first ": ", so a value that has one itself stays whole. The calls in decode come
// after a match on a label that includes the colon, so they do not get the empty result for a
// missing one.
std::string afterColon(const std::string &line)
{
    const std::size_t colon = line.find(": ");
    return colon == std::string::npos ? std::string() : line.substr(colon + 2);
}

// Goes from the first quote to the last, so an apostrophe inside a name is kept. With one quote or
// none, first is not less than last and the result is empty.
std::string quotedText(const std::string &line)
{
    const std::size_t first = line.find('\'');
    const std::size_t last = line.rfind('\'');
    return first < last ? line.substr(first + 1, last - first - 1) : std::string();
}

// Reads pairs of words: "Hfront 48 Hsync 32 Hback 80 Hpol P" gives 48, 32, 80 and 1. The first key
// that begins with neither H nor V ends the line. emplace keeps the value a key got first, so when
// a timing has further lines that repeat a key, they change nothing.
void readTimingValues(const std::string &line, Decoded::Dtd &dtd)
{
    std::istringstream words(line);
    std::string key, value;
    while (words >> key >> value) {
        if (key == "Hpol" || key == "Vpol")
            dtd.values.emplace(key, value == "P" ? 1 : 0);
        else if (key[0] == 'H' || key[0] == 'V')
            dtd.values.emplace(key, std::atoi(value.c_str()));
        else
            break;
    }
}

// Reads the report line by line, and the first branch that fits takes the line. Two things carry
// over between lines: the last detailed timing, which gets the porch and sync lines that follow
// it, and whether the lines belong to the list of warnings. The labels tested at position 0
// include their indent, so "Display Product Serial Number" is not taken for the numeric serial
// number.
Decoded decode(const std::string &text)
{
    // Groups: width, height, the "i" of an interlaced timing, then the rate in Hz, the line rate
    // in kHz and the clock in MHz. The word between the two rates is skipped.
    static const std::regex kDtd(R"(^\s*DTD \d+:\s+(\d+)x(\d+)(i?)\s+([0-9.]+) Hz\s+\S+\s+([0-9.]+) kHz\s+([0-9.]+) MHz)");
    // The middle is matched lazily and the pattern is tied to the end of the line, so "(native)"
    // lands in the second group when it closes the line; a greedy middle would swallow it.
    static const std::regex kVic(R"(^\s*VIC\s+(\d+):.*?(\(native\))?$)");
    static const std::regex kRange(R"(Monitor ranges \(([^)]*)\): (\d+)-(\d+) Hz V, (\d+)-(\d+) kHz H, max dotclock ([0-9.]+) MHz)");
    // The week is optional: "week 12 of 2024" gives 12 and 2024, a year alone leaves the first
    // group unmatched.
    static const std::regex kMade(R"(Made in: (?:week (\d+) of )?(\d+))");
    Decoded decoded;
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    bool inWarnings = false;
    while (std::getline(lines, line)) {
        // The verdict comes after the warnings and ends their list.
        if (line.rfind("EDID conformity: ", 0) == 0)
            inWarnings = false;
        if (line.find("Manufacturer: ") != std::string::npos)
            decoded.maker = afterColon(line);
        else if (line.find("    Model: ") == 0)
            decoded.model = std::stol(afterColon(line), nullptr, 0);
        else if (line.find("    Serial Number: ") == 0)
            decoded.serialNumber = std::stol(afterColon(line), nullptr, 0);
        else if (line.find("Display Product Serial Number: ") != std::string::npos)
            decoded.serialText = quotedText(line);
        else if (line.find("Display Product Name: ") != std::string::npos)
            decoded.name = quotedText(line);
        else if (std::regex_search(line, match, kMade)) {
            // Converting the unmatched group would throw, since it is empty; 0 stands for a week
            // that is not given.
            decoded.week = match[1].matched ? std::stoi(match[1]) : 0;
            decoded.year = std::stoi(match[2]);
        } else if (line.find("EDID Structure Version & Revision: ") != std::string::npos)
            decoded.version = afterColon(line);
        else if (line.find("  Extension blocks: ") == 0)
            decoded.extensionBlocks = std::stoi(afterColon(line));
        else if (line.find("First detailed timing ") != std::string::npos)
            decoded.preferredFirst = true;
        else if (std::regex_search(line, match, kRange)) {
            decoded.hasRange = true;
            decoded.rangeKind = match[1];
            decoded.minV = std::stoi(match[2]);
            decoded.maxV = std::stoi(match[3]);
            decoded.minH = std::stoi(match[4]);
            decoded.maxH = std::stoi(match[5]);
            // A "Real max dotclock" line further on replaces this value. It matters for a CVT
            // range with quarters taken off, such as 849.75 MHz where 850 was set.
            decoded.maxClockMHz = std::stod(match[6]);
        } else if (line.find("Real max dotclock: ") != std::string::npos)
            decoded.maxClockMHz = std::stod(afterColon(line));
        else if (line.find("Supports CVT reduced blanking") != std::string::npos)
            decoded.reducedBlanking = true;
        else if (std::regex_search(line, match, kDtd)) {
            Decoded::Dtd dtd;
            dtd.width = std::stoi(match[1]);
            dtd.height = std::stoi(match[2]);
            dtd.interlaced = match[3] == "i";
            dtd.rateHz = std::stod(match[4]);
            dtd.lineKHz = std::stod(match[5]);
            dtd.clockMHz = std::stod(match[6]);
            // Stored before its porches and syncs are known; the lines that follow fill them in
            // through back().
            decoded.dtds.push_back(dtd);
        } else if (!decoded.dtds.empty() && (line.find(" Hfront ") != std::string::npos ||
                                             line.find(" Vfront ") != std::string::npos))
            readTimingValues(line, decoded.dtds.back());
        else if (std::regex_search(line, match, kVic))
            decoded.vics.emplace_back(std::stoi(match[1]), match[2].matched);
        else if (line == "Warnings:")
            inWarnings = true;
        else if (line == "Failures:") {
            // Failures have a list of their own, whose indented lines must not be added to the
            // warnings.
            inWarnings = false;
            decoded.failures = true;
        } else if (inWarnings && line.find("  ") == 0)
            decoded.warnings.push_back(line.substr(line.find_first_not_of(' ')));
        else if (line == "EDID conformity: PASS")
            decoded.conforms = true;
    }
    return decoded;
}

// Gives the kind in edid-decode's words, so the two can be compared as text. LimitsOnly leaves the
// switch for the last return; with no default label, a compiler can point out a kind that is added
// later and not handled.
const char *rangeKindName(MonitorEdid::RangeKind kind)
{
    switch (kind) {
    case MonitorEdid::RangeKind::DefaultGtf:
        return "GTF";
    case MonitorEdid::RangeKind::SecondaryGtf:
        return "Secondary GTF";
    case MonitorEdid::RangeKind::Cvt:
        return "CVT";
    case MonitorEdid::RangeKind::LimitsOnly:
        break;
    }
    return "Bare Limits";
}

std::string writeEdid(const std::string &name, const std::vector<uint8_t> &bytes)
{
    const std::string path = testing::TempDir() + "edid-decode-" + name + ".bin";
    // The stream is a temporary that is destroyed at the end of this statement. That closes the
    // file, so its bytes are written out before edid-decode is given the path. Each test of a case
    // overwrites the same file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Takes WithParamInterface and not TestWithParam, which would bring in testing::Test a second time
// beside the one from EdidDecodeTest. Each test has its own fixture, so edid-decode runs anew for
// every test and monitor.
class EdidDecodeFields : public EdidDecodeTest, public testing::WithParamInterface<MonitorCase> {
protected:
    void SetUp() override
    {
        EdidDecodeTest::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that function, so it has
        // to be asked for here before edid-decode is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The same bytes go to edid-decode and to the reader, so a difference in the tests below
        // lies in how they are read and not in the input.
        const std::vector<uint8_t> bytes = GetParam().build().bytes();
        output = runEdidDecode("--check --skip-hex-dump " + writeEdid(GetParam().name, bytes));
        decoded = decode(output);
        const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
        // A fatal failure in SetUp keeps the test body from running, so no test compares an empty
        // monitor.
        ASSERT_TRUE(read.ok) << read.error;
        monitor = read.monitor;
    }

    // The whole report, kept as the message for failures.
    std::string output;
    Decoded decoded;
    MonitorEdid::Monitor monitor;
};

TEST_P(EdidDecodeFields, FindsNothingWrongWithTheBuildersEdid)
{
    EXPECT_TRUE(decoded.conforms) << output;
    EXPECT_FALSE(decoded.failures) << output;
    // The whole list is compared: a warning that is not expected fails, and so does an expected
    // one that is gone.
    const std::vector<std::string> expected =
        GetParam().warning ? std::vector<std::string>{GetParam().warning} : std::vector<std::string>{};
    EXPECT_EQ(decoded.warnings, expected) << output;
}

TEST_P(EdidDecodeFields, Identity)
{
    const MonitorEdid::Identity &identity = monitor.identity;
    EXPECT_EQ(identity.maker, decoded.maker);
    // Both sides are made long to match the signed fields that hold the report's numbers.
    EXPECT_EQ(long(identity.productCode), decoded.model);
    EXPECT_EQ(long(identity.serialNumber), decoded.serialNumber);
    EXPECT_EQ(identity.serialText, decoded.serialText);
    EXPECT_EQ(identity.name, decoded.name);
    EXPECT_EQ(identity.manufactureWeek, decoded.week);
    EXPECT_EQ(identity.manufactureYear, decoded.year);
    EXPECT_EQ(std::to_string(monitor.version) + "." + std::to_string(monitor.revision), decoded.version);
    EXPECT_EQ(monitor.extensionCount, decoded.extensionBlocks);
}

TEST_P(EdidDecodeFields, RangeLimits)
{
    ASSERT_TRUE(decoded.hasRange) << output;
    ASSERT_TRUE(monitor.rangeLimits.has_value());
    const MonitorEdid::RangeLimits &range = *monitor.rangeLimits;
    EXPECT_EQ(rangeKindName(range.kind), decoded.rangeKind);
    EXPECT_EQ(range.minVerticalHz, decoded.minV);
    EXPECT_EQ(range.maxVerticalHz, decoded.maxV);
    EXPECT_EQ(range.minHorizontalKHz, decoded.minH);
    EXPECT_EQ(range.maxHorizontalKHz, decoded.maxH);
    // Rounds to whole hertz, since a decimal number of MHz need not be exact in a double: 849.75
    // MHz becomes 849750000.
    EXPECT_EQ(range.maxPixelClockHz, uint64_t(std::llround(decoded.maxClockMHz * 1e6)));
    // Only the CVT form carries the reduced blanking flag, so it is not compared for the other
    // kinds.
    if (range.kind == MonitorEdid::RangeKind::Cvt) {
        EXPECT_EQ(range.reducedBlanking, decoded.reducedBlanking);
    }
}

/* A descriptor counts an interlaced timing's field; the frame has two and
 * half a line more. */
TEST_P(EdidDecodeFields, DetailedTimings)
{
    EXPECT_EQ(monitor.hasPreferredTiming, decoded.preferredFirst);
    // Fatal, as the loop uses one index for both lists.
    ASSERT_EQ(monitor.detailedTimings.size(), decoded.dtds.size()) << output;
    for (std::size_t i = 0; i < decoded.dtds.size(); ++i) {
        SCOPED_TRACE("DTD " + std::to_string(i + 1));
        const Timing &t = monitor.detailedTimings[i];
        const Decoded::Dtd &d = decoded.dtds[i];
        // The reader's timing counts the frame's lines and the report those of a field, so
        // vertical values are doubled for an interlaced timing.
        const int fields = d.interlaced ? 2 : 1;
        EXPECT_EQ(t.hDisplay, d.width);
        EXPECT_EQ(t.vDisplay, d.height);
        EXPECT_EQ(t.interlaced, d.interlaced);
        EXPECT_EQ(t.pixelClockHz, uint64_t(std::llround(d.clockMHz * 1e6)));
        EXPECT_EQ(t.hSyncStart - t.hDisplay, d.values.at("Hfront"));
        EXPECT_EQ(t.hSyncWidth, d.values.at("Hsync"));
        EXPECT_EQ(t.hTotal - t.hSyncStart - t.hSyncWidth, d.values.at("Hback"));
        EXPECT_EQ(t.vSyncStart - t.vDisplay, fields * d.values.at("Vfront"));
        EXPECT_EQ(t.vSyncWidth, fields * d.values.at("Vsync"));
        // The last term is the two half lines. For the 1080i timing it is 2 * (2 + 5 + 15) + 1 =
        // 45, which is 1125 - 1080; a progressive one with 3, 5 and 33 gives 41 and adds nothing.
        EXPECT_EQ(t.vTotal - t.vDisplay,
                  fields * (d.values.at("Vfront") + d.values.at("Vsync") + d.values.at("Vback")) + fields - 1);
        EXPECT_EQ(t.hSyncPolarity == SyncPolarity::Positive, d.values.at("Hpol") == 1);
        EXPECT_EQ(t.vSyncPolarity == SyncPolarity::Positive, d.values.at("Vpol") == 1);
        // The report gives fields a second: 30 frames of the 1080i timing are 60 there. The
        // tolerance is half a step of the sixth decimal, and that of the line rate below half a
        // step of the third, so only rounding is let through.
        EXPECT_NEAR(DisplayTiming::refreshRateHz(t) * fields, d.rateHz, 5e-7);
        EXPECT_NEAR(DisplayTiming::lineRateKHz(t), d.lineKHz, 5e-4);
    }
}

TEST_P(EdidDecodeFields, VideoFormatCodes)
{
    // Equal lengths first, then code by code in order, so a code that is read right but in another
    // place fails too.
    ASSERT_EQ(monitor.videoFormats.size(), decoded.vics.size()) << output;
    for (std::size_t i = 0; i < decoded.vics.size(); ++i) {
        EXPECT_EQ(monitor.videoFormats[i].vic, decoded.vics[i].first);
        EXPECT_EQ(monitor.videoFormats[i].native, decoded.vics[i].second) << "VIC " << decoded.vics[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(Monitors, EdidDecodeFields, testing::ValuesIn(kMonitors),
                         [](const testing::TestParamInfo<MonitorCase> &info) { return std::string(info.param.name); });

} // namespace
