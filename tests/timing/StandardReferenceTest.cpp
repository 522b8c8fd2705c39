/* SPDX-License-Identifier: MIT */
/*
 * The timing library's standards against an outside reference: edid-decode
 * computes CVT, CVT reduced blanking v1 to v3, GTF and OVT independently, and
 * lists the DMT modes, whose reduced-blanking entries come from the
 * reduced-blanking formula. The simulated driver's timings are these (CVT,
 * GTF and the DMT table), so this suite checks them too.
 */
#include "EdidDecode.h"
#include "SameTiming.h"

#include "timing/DmtTable.h"
#include "timing/Timing.h"
#include "timing/TimingStandard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using DisplayTiming::Standard;

namespace {

struct Row {
    const char *family;
    Standard standard;
    bool videoOptimized;
    int width;
    int height;
    double refreshRate;
    /* As the row writes it, for edid-decode's arguments: the Windows
     * fixture takes the same text from the row. */
    const char *refreshRateText;
};

/* Each family's standard and edid-decode's options for it; the Windows
 * fixture (CMakeLists.txt) turns the rows into the same options. */
struct Family {
    const char *name;
    Standard standard;
    bool videoOptimized;
    const char *option;
    const char *extra;
};

constexpr Family kFamilies[] = {
    {"CVT", Standard::Cvt, false, "--cvt", ""},
    {"CVT_RB", Standard::CvtReducedBlanking, false, "--cvt", ",rb=1"},
    {"CVT_RB2", Standard::CvtReducedBlanking2, false, "--cvt", ",rb=2"},
    {"CVT_RB2_VIDEO", Standard::CvtReducedBlanking2, true, "--cvt", ",rb=2,alt"},
    {"CVT_RB3", Standard::CvtReducedBlanking3, false, "--cvt", ",rb=3"},
    {"GTF", Standard::Gtf, false, "--gtf", ""},
    {"OVT", Standard::Ovt, false, "--ovt", ""},
};

const Family &family(const std::string &name)
{
    for (const Family &entry : kFamilies) {
        if (name == entry.name)
            return entry;
    }
    ADD_FAILURE() << "TimingRows.inc names an unknown standard " << name;
    return kFamilies[0];
}

std::vector<Row> rows()
{
    static const struct {
        const char *family;
        int width;
        int height;
        double rate;
        const char *rateText;
    } kRows[] = {
#define TIMING_ROW(family, width, height, rate) {#family, width, height, rate, #rate},
#include "TimingRows.inc"
#undef TIMING_ROW
    };
    std::vector<Row> result;
    for (const auto &row : kRows) {
        const Family entry = family(row.family);
        result.push_back(
            Row{entry.name, entry.standard, entry.videoOptimized, row.width, row.height, row.rate, row.rateText});
    }
    return result;
}

std::string edidDecodeArguments(const Row &row)
{
    const Family entry = family(row.family);
    return std::string(entry.option) + " w=" + std::to_string(row.width) + ",h=" + std::to_string(row.height)
        + ",fps=" + row.refreshRateText + entry.extra;
}

std::string modeText(const Row &row)
{
    return std::to_string(row.width) + "x" + std::to_string(row.height) + "@" + row.refreshRateText;
}

/* Test names take letters, digits and '_' only. */
std::string rowName(const testing::TestParamInfo<Row> &info)
{
    std::string name = std::string(info.param.family) + "_" + modeText(info.param);
    for (char &c : name) {
        if (c == '@')
            c = 'a';
        else if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

void PrintTo(const Row &row, std::ostream *out)
{
    *out << rowName(testing::TestParamInfo<Row>(row, 0));
}

} // namespace

class StandardReference : public EdidDecodeTest, public testing::WithParamInterface<Row> {};

TEST_P(StandardReference, AgreesWithEdidDecode)
{
    const Row row = GetParam();
    DisplayTiming::TimingOptions options;
    options.videoOptimized = row.videoOptimized;
    const DisplayTiming::TimingResult ours = DisplayTiming::computeTiming(row.standard, row.width, row.height,
                                                                          row.refreshRate, options);
    ASSERT_TRUE(ours.ok) << ours.error;
    expectSameTiming(ours.timing, parseEdidDecode(runEdidDecode(edidDecodeArguments(row))));
}

INSTANTIATE_TEST_SUITE_P(Rows, StandardReference, testing::ValuesIn(rows()), rowName);

TEST(StandardRows, EveryFamilyHasTwentyModesAndTheModernOnes)
{
    for (const Family &entry : kFamilies) {
        SCOPED_TRACE(entry.name);
        int count = 0;
        std::set<std::string> modes;
        for (const Row &row : rows()) {
            if (std::string(row.family) != entry.name)
                continue;
            ++count;
            modes.insert(modeText(row));
        }
        if (entry.videoOptimized) {
            EXPECT_GE(count, 8);
            continue;
        }
        EXPECT_GE(count, 20);
        EXPECT_EQ(modes.count("3840x2160@60"), 1u);
        EXPECT_EQ(modes.count("2560x1440@120"), 1u);
    }
}

namespace {

/* OVT where its least lines hold, 20 of vertical blanking and 14 from the
 * sync's start to the first active line, worked out by hand from
 * CTA-861-I's steps: Debian 12's edid-decode (a 2022 build) lacks these
 * minimums, so it cannot be the reference here. The horizontal sync and back
 * porch are 32 pixels each and the vertical sync 8 lines, as always. */
struct HandWorkedOvt {
    int width;
    int height;
    int rate;
    int hFrontPorch;
    int vFrontPorch;
    int vBackPorch;
    uint64_t clockHz;
};

const HandWorkedOvt kHandWorkedOvt[] = {
    /* Made at 30 Hz, the total in steps of 20: 460 us at (33333 - 460) /
     * 720 us a line is 11 lines, raised to 20: 740. 22.2 kHz takes 9 audio
     * packets: blanking 32 + 9 x 32 = 320, 1600 x 740 x 30 = 35.52 MHz.
     * 400 us at 22.2 kHz is 9 lines to the sync, raised to 14. */
    {1280, 720, 30, 256, 6, 6, 35520000},
    /* The same line rate and clock, the frame 740 x 30 / 24 = 925 lines:
     * the front porch takes the 185 more. */
    {1280, 720, 24, 256, 191, 6, 35520000},
    /* Made at 60 Hz: 14 lines for 460 us, raised to 20: 500. 30 kHz takes
     * 7 packets: 896 x 500 x 60 = 26.88 MHz. 400 us is 12 lines, raised to
     * 14. */
    {640, 480, 60, 192, 6, 6, 26880000},
    /* A rate of no family, the total in single lines: 11 lines for 460 us,
     * raised to 20: 500. 22.5 kHz takes 9 packets: 960 pixels, and
     * 960 x 500 x 45 = 21.6 MHz is whole kHz. */
    {640, 480, 45, 256, 6, 6, 21600000},
};

} // namespace

TEST(OvtLeastLines, GivesTheStandardsTimingWorkedByHand)
{
    for (const HandWorkedOvt &row : kHandWorkedOvt) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + "@" + std::to_string(row.rate));
        const DisplayTiming::TimingResult ours = DisplayTiming::computeTiming(Standard::Ovt, row.width, row.height,
                                                                              row.rate);
        ASSERT_TRUE(ours.ok) << ours.error;
        ReferenceTiming reference;
        reference.found = true;
        reference.width = row.width;
        reference.height = row.height;
        reference.clockHz = row.clockHz;
        reference.values = {{"Hfront", row.hFrontPorch},
                            {"Hsync", 32},
                            {"Hback", 32},
                            {"Hpol", 1},
                            {"Vfront", row.vFrontPorch},
                            {"Vsync", 8},
                            {"Vback", row.vBackPorch},
                            {"Vpol", 1}};
        expectSameTiming(ours.timing, reference);
    }
}

namespace {

/* DMT's reduced-blanking entries that the reduced-blanking v1 formula
 * does not give: modes from other sources (1366x768, 1600x900 and
 * 2048x1152), entries whose vertical blanking departs from the formula
 * (1360x768 with 16:9's sync though it is not 16:9; 1856x1392 at 120 Hz
 * one back-porch line short; 1920x1440 at 120 Hz with a 2-line front
 * porch and 3-line sync), and the two 4096x2160 modes, which are
 * reduced blanking v2 (checked below). */
const std::set<unsigned> kNotReducedBlankingV1 = {0x28, 0x43, 0x4b, 0x53, 0x54, 0x56, 0x57, 0x58};

struct ListedDmt {
    unsigned id;
    int width;
    int height;
    double rate;
};

/* The reduced-blanking entries edid-decode lists ("(RB" on the line). */
std::vector<ListedDmt> reducedBlankingDmts()
{
    std::vector<ListedDmt> listed;
    std::istringstream lines(runEdidDecode("--list-dmts"));
    std::string line;
    while (std::getline(lines, line)) {
        ListedDmt dmt{};
        char suffix = 0;
        if (std::sscanf(line.c_str(), "DMT 0x%x: %dx%d%c %lf", &dmt.id, &dmt.width, &dmt.height, &suffix, &dmt.rate)
            < 5)
            continue;
        if (suffix == ' ' && line.find("(RB") != std::string::npos)
            listed.push_back(dmt);
    }
    return listed;
}

std::string dmtArguments(unsigned id)
{
    char text[16];
    std::snprintf(text, sizeof text, "--dmt 0x%02x", id);
    return text;
}

} // namespace

class ReducedBlankingDmt : public EdidDecodeTest {};

TEST_F(ReducedBlankingDmt, VersionOneGivesTheDmtEntries)
{
    const std::vector<ListedDmt> listed = reducedBlankingDmts();
    int compared = 0;
    std::set<unsigned> excepted;
    for (const ListedDmt &dmt : listed) {
        if (kNotReducedBlankingV1.count(dmt.id)) {
            excepted.insert(dmt.id);
            continue;
        }
        SCOPED_TRACE(dmtArguments(dmt.id));
        const DisplayTiming::TimingResult ours = DisplayTiming::computeTiming(Standard::CvtReducedBlanking, dmt.width,
                                                                              dmt.height, std::round(dmt.rate));
        ASSERT_TRUE(ours.ok) << ours.error;
        expectSameTiming(ours.timing, parseEdidDecode(runEdidDecode(dmtArguments(dmt.id))));
        ++compared;
    }
    /* Every exception is a listed entry, and most entries are compared. */
    EXPECT_EQ(excepted, kNotReducedBlankingV1);
    EXPECT_GE(compared, 19);
}

TEST_F(ReducedBlankingDmt, The4096x2160EntriesAreVersionTwo)
{
    DisplayTiming::TimingOptions video;
    video.videoOptimized = true;
    const struct {
        unsigned id;
        DisplayTiming::TimingOptions options;
    } kCases[] = {{0x57, DisplayTiming::TimingOptions()}, {0x58, video}};
    for (const auto &dmt : kCases) {
        SCOPED_TRACE(dmtArguments(dmt.id));
        const DisplayTiming::TimingResult ours = DisplayTiming::computeTiming(Standard::CvtReducedBlanking2, 4096, 2160,
                                                                              60, dmt.options);
        ASSERT_TRUE(ours.ok) << ours.error;
        expectSameTiming(ours.timing, parseEdidDecode(runEdidDecode(dmtArguments(dmt.id))));
    }
}

/* The DMT table, which the simulated driver answers DMT modes from: every
 * entry as edid-decode gives it, and every progressive mode it lists. */
class DmtReference : public EdidDecodeTest {};

TEST_F(DmtReference, EveryEntryAgreesWithEdidDecode)
{
    std::size_t count = 0;
    const DisplayTiming::DmtMode *modes = DisplayTiming::dmtModes(count);
    ASSERT_GT(count, 0u);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(dmtArguments(modes[i].id));
        const DisplayTiming::Timing ours = DisplayTiming::dmtTiming(modes[i]);
        expectSameTiming(ours, parseEdidDecode(runEdidDecode(dmtArguments(modes[i].id))));
        /* The rate the mode is known by (72 for 72.8 Hz, 60 for 59.94). */
        EXPECT_NEAR(DisplayTiming::refreshRateHz(ours), modes[i].refreshRate, 1.0);
    }
}

/* Every listed ID, also as drellikctl's --dmt-id asks for it: a progressive
 * one gives edid-decode's timing, the interlaced one is refused as an ID
 * DMT lacks is. */
TEST_F(DmtReference, TableHoldsEveryProgressiveDmt)
{
    std::istringstream lines(runEdidDecode("--list-dmts"));
    std::string line;
    int listed = 0;
    while (std::getline(lines, line)) {
        unsigned id = 0;
        int width = 0, height = 0;
        char suffix = 0;
        if (std::sscanf(line.c_str(), "DMT 0x%x: %dx%d%c", &id, &width, &height, &suffix) < 3)
            continue;
        SCOPED_TRACE(line);
        const DisplayTiming::TimingResult byId = DisplayTiming::dmtTimingById(int(id));
        if (suffix == 'i') {
            EXPECT_FALSE(byId.ok);
            EXPECT_EQ(byId.error, "DMT defines no progressive mode with ID " + dmtArguments(id).substr(6));
            continue;
        }
        ++listed;
        const DisplayTiming::DmtMode *mode = DisplayTiming::findDmtModeById(int(id));
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->width, width);
        EXPECT_EQ(mode->height, height);
        ASSERT_TRUE(byId.ok) << byId.error;
        expectSameTiming(byId.timing, parseEdidDecode(runEdidDecode(dmtArguments(id))));
    }
    EXPECT_GT(listed, 0);
    EXPECT_EQ(DisplayTiming::dmtTimingById(0x59).error, "DMT defines no progressive mode with ID 0x59");
}
