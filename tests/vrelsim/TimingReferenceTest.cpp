/* SPDX-License-Identifier: MIT */
/*
 * The simulated driver's CVT, GTF and DMT timings against an outside
 * reference: edid-decode computes the same standards independently. The
 * totals, sync positions and widths and the clock to 10 kHz must agree.
 */
#include "DmtTable.h"
#include "EdidDecode.h"
#include "SimTiming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* The driver's record counts borders into its totals and keeps the clock
 * in kHz: compared to the 10 kHz edid-decode's standards are defined to. */
void expectSameTiming(const SimTiming &ours, const ReferenceTiming &reference)
{
    // A fatal assertion in a void helper returns from the helper only, so a missing reference
    // skips the comparisons below while the calling test carries on.
    ASSERT_TRUE(reference.found) << "edid-decode printed no timing";
    // A key that edid-decode did not print counts as 0. A timing without borders therefore needs
    // no special case, and a missing sync or porch figure shows up as a mismatch.
    const auto value = [&](const char *key) {
        const auto it = reference.values.find(key);
        return it == reference.values.end() ? 0 : it->second;
    };
    const int hBorder = value("Hborder");
    const int vBorder = value("Vborder");
    EXPECT_EQ(ours.hDisplay, reference.width);
    // Positions count from the first displayed pixel, so just one border comes before the sync
    // pulse; the opposite border falls at the end of the line and enters only the total, which is
    // why that adds it twice.
    EXPECT_EQ(ours.hSyncStart, reference.width + hBorder + value("Hfront"));
    EXPECT_EQ(ours.hSyncWidth, value("Hsync"));
    EXPECT_EQ(ours.hTotal, reference.width + 2 * hBorder + value("Hfront") + value("Hsync") + value("Hback"));
    EXPECT_EQ(ours.vDisplay, reference.height);
    EXPECT_EQ(ours.vSyncStart, reference.height + vBorder + value("Vfront"));
    EXPECT_EQ(ours.vSyncWidth, value("Vsync"));
    EXPECT_EQ(ours.vTotal, reference.height + 2 * vBorder + value("Vfront") + value("Vsync") + value("Vback"));
    // Both clocks are rounded to the nearest 10 kHz before comparing: 25175 kHz gives (25175 + 5)
    // / 10 = 2518, and 25175000 Hz gives (25175000 + 5000) / 10000 = 2518.
    EXPECT_EQ((uint64_t(ours.pixelClockKHz) + 5) / 10, (reference.clockHz + 5000) / 10000);
}

struct ModeCase {
    int width;
    int height;
    int refreshRate;
};

/* The rows of ReferenceModes.inc for one standard. */
std::vector<ModeCase> referenceModes(const std::string &standard)
{
    // The macro turns each row's first argument into a string, so the name passed in must spell
    // that token exactly, as "CVT" does. A name that matches no row yields an empty list.
    static const struct {
        const char *standard;
        ModeCase mode;
    } kRows[] = {
#define REFERENCE_MODE(standard, width, height, rate) {#standard, ModeCase{width, height, rate}},
#include "ReferenceModes.inc"
#undef REFERENCE_MODE
    };
    std::vector<ModeCase> modes;
    for (const auto &row : kRows) {
        if (standard == row.standard)
            modes.push_back(row.mode);
    }
    return modes;
}

// Used as a test name suffix, where GoogleTest wants letters, digits and underscores and no
// duplicates: 1024x768 at 60 becomes "1024x768at60". Two equal rows under one standard would
// clash.
std::string modeName(const testing::TestParamInfo<ModeCase> &info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "at"
        + std::to_string(info.param.refreshRate);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModeCase. The index 0 is a filler that modeName does not read.
void PrintTo(const ModeCase &mode, std::ostream *out)
{
    *out << modeName(testing::TestParamInfo<ModeCase>(mode, 0));
}

// CVT and GTF get separate fixtures so that each can be instantiated with its own mode list.
class CvtReference : public EdidDecodeTest, public testing::WithParamInterface<ModeCase> {};
class GtfReference : public EdidDecodeTest, public testing::WithParamInterface<ModeCase> {};
class DmtReference : public EdidDecodeTest {};

// Builds one option string, for example "--cvt w=1024,h=768,fps=60".
std::string modeArguments(const char *option, const ModeCase &mode)
{
    return std::string(option) + " w=" + std::to_string(mode.width) + ",h=" + std::to_string(mode.height)
        + ",fps=" + std::to_string(mode.refreshRate);
}

} // namespace

TEST_P(CvtReference, AgreesWithEdidDecode)
{
    const ModeCase mode = GetParam();
    SimTiming ours;
    ASSERT_TRUE(cvtTiming(mode.width, mode.height, mode.refreshRate, ours));
    expectSameTiming(ours, parseEdidDecode(runEdidDecode(modeArguments("--cvt", mode))));
}

INSTANTIATE_TEST_SUITE_P(Modes, CvtReference, testing::ValuesIn(referenceModes("CVT")), modeName);

TEST_P(GtfReference, AgreesWithEdidDecode)
{
    const ModeCase mode = GetParam();
    SimTiming ours;
    ASSERT_TRUE(gtfTiming(mode.width, mode.height, mode.refreshRate, ours));
    expectSameTiming(ours, parseEdidDecode(runEdidDecode(modeArguments("--gtf", mode))));
}

INSTANTIATE_TEST_SUITE_P(Modes, GtfReference, testing::ValuesIn(referenceModes("GTF")), modeName);

TEST_F(DmtReference, EveryRowAgreesWithEdidDecode)
{
    std::size_t count = 0;
    const DmtMode *modes = dmtModes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A two-digit id such as "0x45" takes five bytes with its terminator.
        char id[8];
        std::snprintf(id, sizeof id, "0x%02x", modes[i].id);
        SCOPED_TRACE(std::string("DMT ") + id);
        const ReferenceTiming reference = parseEdidDecode(runEdidDecode(std::string("--dmt ") + id));
        // If this row has no reference, the helper returns early and the loop still checks the
        // rate and the remaining rows.
        expectSameTiming(dmtModeTiming(modes[i]), reference);
        /* The rate the mode is known by (72 for 72.8 Hz, 60 for 59.94). */
        EXPECT_NEAR(verticalRateHz(dmtModeTiming(modes[i])), modes[i].refreshRate, 1.0);
    }
}

// Works in the opposite direction to the row test: it starts from edid-decode's list, so a mode
// absent from the table is noticed.
TEST_F(DmtReference, TableHoldsEveryProgressiveDmt)
{
    std::istringstream lines(runEdidDecode("--list-dmts"));
    std::string line;
    int listed = 0;
    while (std::getline(lines, line)) {
        unsigned id = 0;
        int width = 0, height = 0;
        char suffix = 0;
        // Lines that are not mode entries convert fewer than three fields and are skipped. The
        // fourth is optional: it takes whatever character follows the height, and stays 0 when the
        // line ends there.
        if (std::sscanf(line.c_str(), "DMT 0x%x: %dx%d%c", &id, &width, &height, &suffix) < 3)
            continue;
        // A height followed directly by "i" marks an interlaced mode, which the table is not
        // expected to hold.
        if (suffix == 'i')
            continue;
        ++listed;
        SCOPED_TRACE(line);
        const DmtMode *mode = findDmtModeById(int(id));
        // Fatal because the pointer is dereferenced next; the first id not found ends the test.
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->width, width);
        EXPECT_EQ(mode->height, height);
    }
    // Without this, empty output or a changed line format would let the loop check nothing and
    // pass.
    EXPECT_GT(listed, 0);
}

TEST(DmtLookup, NormalBlankingWinsAndUndefinedModesAreRefused)
{
    SimTiming timing;
    ASSERT_TRUE(dmtTiming(1920, 1200, 60, timing));
    EXPECT_EQ(timing.hTotal, 2592); /* 0x45, not the reduced-blanking 0x44 */
    ASSERT_TRUE(dmtTiming(1600, 900, 60, timing));
    EXPECT_EQ(timing.pixelClockKHz, 108000u); /* only a reduced-blanking mode exists */
    EXPECT_FALSE(dmtTiming(1000, 700, 60, timing));
    // The size exists at 60 Hz, so this shows that a rate one off is not matched to its neighbour.
    EXPECT_FALSE(dmtTiming(1920, 1200, 59, timing));
}

TEST(StandardFormulas, RefuseRequestsTheyCannotServe)
{
    SimTiming timing;
    // Each entry spoils a single value of an ordinary request: zero or negative sizes and rates,
    // and a rate that is positive but far too high.
    for (const ModeCase &mode : {ModeCase{0, 768, 60}, ModeCase{1024, 0, 60}, ModeCase{1024, 768, 0},
                                 ModeCase{1024, 768, -60}, ModeCase{1024, 768, 100000}, ModeCase{-8, 768, 60}}) {
        SCOPED_TRACE(modeName(testing::TestParamInfo<ModeCase>(mode, 0)));
        EXPECT_FALSE(cvtTiming(mode.width, mode.height, mode.refreshRate, timing));
        EXPECT_FALSE(gtfTiming(mode.width, mode.height, mode.refreshRate, timing));
    }
}
