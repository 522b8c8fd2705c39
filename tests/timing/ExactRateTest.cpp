/* SPDX-License-Identifier: MIT */
#include "timing/ExactRate.h"
#include "timing/FrameRate.h"
#include "timing/TimingStandard.h"
#include "timing/VideoFormatTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using DisplayTiming::FrameRate;
using DisplayTiming::Standard;
using DisplayTiming::Timing;

// Exact products of a rate and a frame's pixels pass 64 bits.
__extension__ typedef __int128 Wide;

/* Whether clock / frame lies within one ppm of asked, by integers only:
 * |clock x d - n x frame| x 10^6 <= n x frame. */
bool withinOnePpm(const Timing &timing, const FrameRate &asked)
{
    // Widening comes before the multiplication, so both products are formed in 128 bits. For 2750
    // x 1125 at 74180000 Hz with 24000/1001 asked, the frame is 3093750 pixels and the difference
    // is 74254180000 - 74250000000 = 4180000.
    const Wide frame = Wide(timing.hTotal) * timing.vTotal;
    const Wide difference = Wide(timing.pixelClockHz) * asked.denominator - Wide(asked.numerator) * frame;
    const Wide distance = difference < 0 ? -difference : difference;
    // Multiplying out instead of dividing means nothing is rounded at the edge, and exactly one
    // ppm still passes. The numbers above give 4180000 x 10^6 against 74250000000, about 56 ppm,
    // and are refused.
    return distance * 1000000 <= Wide(asked.numerator) * frame;
}

TEST(FrameRateTest, ReadsWholeDecimalAndFractionRatesExactly)
{
    // A rate is read to a fraction in lowest terms: 59.94 is 5994/100, reduced by 2 to 2997/50,
    // and 23.976 is 23976/1000, reduced by 8 to 2997/125. That is close to 24000/1001 but a
    // different rate.
    struct Case {
        const char *text;
        int64_t numerator;
        int64_t denominator;
        // The text written back may differ from the text read. 1/512 takes nine decimals and is
        // written out, 1/1024 would take ten and stays a fraction, and the decimals of 24000/1001
        // never end.
        const char *written;
    };
    const Case cases[] = {
        {"60", 60, 1, "60"},
        {"59.94", 2997, 50, "59.94"},
        {"59.940", 2997, 50, "59.94"},
        {"23.976", 2997, 125, "23.976"},
        {"24000/1001", 24000, 1001, "24000/1001"},
        {"120/2", 60, 1, "60"},
        {"60000/1000", 60, 1, "60"},
        {"1/8", 1, 8, "0.125"},
        {"0.5", 1, 2, "0.5"},
        {"0", 0, 1, "0"},
        {"1/1024", 1, 1024, "1/1024"},
        {"1/512", 1, 512, "0.001953125"},
        {"1/536870912", 1, 536870912, "1/536870912"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FrameRate rate;
        ASSERT_TRUE(DisplayTiming::readFrameRate(c.text, rate));
        EXPECT_EQ(rate.numerator, c.numerator);
        EXPECT_EQ(rate.denominator, c.denominator);
        EXPECT_EQ(DisplayTiming::frameRateText(rate), c.written);
    }
}

TEST(FrameRateTest, RefusesWhatIsNoRate)
{
    // The long rows hold ten digits in one number, counted across a decimal point, while the nine
    // of 1/536870912 are still read in the test above. The others lack digits beside a point or
    // slash, divide by zero, or carry a second slash, a sign, a comma, a letter or a trailing
    // space.
    for (const char *text : {"", ".", "60.", ".5", "6O", "60/", "/60", "60/0", "1/2/3", "-60", "+60", "59,94",
                             "1234567890", "12345.67890", "1e3", "60 ", "1000000000/1"}) {
        SCOPED_TRACE(text);
        FrameRate rate;
        EXPECT_FALSE(DisplayTiming::readFrameRate(text, rate));
    }
}

TEST(ExactRateTest, TheFrameRateOfAKnownExactVideoTimingIsExact)
{
    // The frame is 2602600 pixels, and 62400000 / 2602600 reduces by 2600 to 24000/1001, so the
    // error must be exactly 0 and not merely small.
    Timing timing;
    timing.hTotal = 2600;
    timing.vTotal = 1001;
    timing.pixelClockHz = 62400000;
    EXPECT_EQ(DisplayTiming::reachedFrameRate(timing), DisplayTiming::frameRate(24000, 1001));
    EXPECT_EQ(DisplayTiming::rateErrorPpm(DisplayTiming::reachedFrameRate(timing), FrameRate{24000, 1001}), 0.0);
    // A video format's 74.175824 MHz in the record's steps: 56 ppm fast.
    timing.hTotal = 2750;
    timing.vTotal = 1125;
    timing.pixelClockHz = 74180000;
    // A clock that runs fast gives a positive error: 74180000 / 3093750 is 23.97737 Hz against the
    // 23.97602 Hz asked for.
    EXPECT_NEAR(DisplayTiming::rateErrorPpm(DisplayTiming::reachedFrameRate(timing), FrameRate{24000, 1001}), 56.3,
                0.1);
}

/* What a row expects: the rate within 1 ppm, or none because the
 * standard's clock at that rate is more than the record holds. */
enum class Expect { WithinOnePpm, ClockBeyondRecord };

struct VideoRateCase {
    Standard standard;
    int width;
    int height;
    FrameRate rate;
    Expect expect;
};

std::string caseName(const VideoRateCase &c)
{
    return std::string(DisplayTiming::standardName(c.standard)) + " " + std::to_string(c.width) + "x"
        + std::to_string(c.height) + "@" + DisplayTiming::frameRateText(c.rate);
}

std::vector<VideoRateCase> videoRateCases()
{
    const FrameRate rates[] = {{24000, 1001}, {24, 1}, {25, 1},  {30000, 1001}, {30, 1},
                               {48000, 1001}, {50, 1}, {60000, 1001}, {60, 1},  {120000, 1001}};
    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{1920, 1080}, {3840, 2160}};
    // Two standards, two sizes and ten rates make 40 rows. Four of them expect no timing: 2160p by
    // CVT at 60000/1001, 60 and 120000/1001, and by reduced blanking v2 at 120000/1001.
    std::vector<VideoRateCase> cases;
    for (Standard standard : {Standard::CvtReducedBlanking2, Standard::Cvt})
        for (const Size &size : sizes)
            for (const FrameRate &rate : rates) {
                // 2160p's clock passes the record's 655.35 MHz: by CVT
                // above 50 Hz, by reduced blanking v2 above 60 Hz.
                const bool beyond = size.height == 2160
                    && (standard == Standard::Cvt ? rate.hertz() > 50.0 : rate.hertz() > 60.0);
                cases.push_back({standard, size.width, size.height, rate,
                                 beyond ? Expect::ClockBeyondRecord : Expect::WithinOnePpm});
            }
    return cases;
}

TEST(ExactRateTest, VideoRatesLandWithinOnePpmWhereTheRecordHoldsTheClock)
{
    for (const VideoRateCase &c : videoRateCases()) {
        SCOPED_TRACE(caseName(c));
        const DisplayTiming::TimingResult standard =
            DisplayTiming::computeTiming(c.standard, c.width, c.height, c.rate.hertz());
        ASSERT_TRUE(standard.ok) << standard.error;
        // The standard's formula takes the rate as a double, but the search takes the fraction
        // itself, so 24000/1001 is not blurred before the result is measured against it.
        const DisplayTiming::ExactRateTiming exact = DisplayTiming::exactRateTiming(standard.timing, c.rate);
        if (c.expect == Expect::ClockBeyondRecord) {
            // Both answers are needed: the standard's own clock is too large for the record, and
            // the search must then report nothing rather than a timing at some other rate.
            EXPECT_FALSE(DisplayTiming::checkRecordFit(standard.timing).fits);
            EXPECT_FALSE(exact.found);
            continue;
        }
        ASSERT_TRUE(exact.found);
        const Timing &timing = exact.timing;
        EXPECT_TRUE(withinOnePpm(timing, c.rate)) << timing.pixelClockHz << " Hz over " << timing.hTotal << " x "
                                                  << timing.vTotal;
        EXPECT_EQ(DisplayTiming::timingProblem(timing), "");
        EXPECT_TRUE(DisplayTiming::checkRecordFit(timing).fits);
        // A clock between two steps would be rounded when stored and the rate would move with it:
        // 5 kHz on 148.5 MHz is already about 34 ppm.
        EXPECT_EQ(timing.pixelClockHz % DisplayTiming::kRecordClockStepHz, 0u);
        // The syncs stay where the standard puts them.
        EXPECT_EQ(timing.hSyncStart, standard.timing.hSyncStart);
        EXPECT_EQ(timing.hSyncWidth, standard.timing.hSyncWidth);
        EXPECT_EQ(timing.vSyncStart, standard.timing.vSyncStart);
        EXPECT_EQ(timing.vSyncWidth, standard.timing.vSyncWidth);
        // The totals are what the search may change to reach the rate, and only by this much from
        // the standard's.
        EXPECT_LE(std::abs(timing.hTotal - standard.timing.hTotal), DisplayTiming::kExactRateHorizontalPixels);
        EXPECT_LE(std::abs(timing.vTotal - standard.timing.vTotal), DisplayTiming::kExactRateVerticalLines);
    }
}

/* Interlaced formats at their rates: the frame's total keeps its parity,
 * odd where each field has a half line, even for VIC 39's equal fields. */
TEST(ExactRateTest, AnInterlacedFrameKeepsItsParity)
{
    const struct {
        int vic;
        bool videoRate;
        // This is the rate of whole frames, half the field rate, because vTotal counts the lines
        // of both fields.
        FrameRate frame;
    } kCases[] = {
        {5, true, {30000, 1001}},  {5, false, {30, 1}},  {20, false, {25, 1}},
        {6, false, {30000, 1001}}, {39, false, {25, 1}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE("VIC " + std::to_string(c.vic) + (c.videoRate ? " at the video rate" : ""));
        const DisplayTiming::TimingResult format = DisplayTiming::videoFormatTimingOf(
            DisplayTiming::VideoFormatCodes::Vic, c.vic, c.videoRate);
        ASSERT_TRUE(format.ok) << format.error;
        const DisplayTiming::ExactRateTiming exact = DisplayTiming::exactRateTiming(format.timing, c.frame);
        ASSERT_TRUE(exact.found);
        EXPECT_TRUE(exact.timing.interlaced);
        // Only the remainder is compared, since the total itself may move. With 1125 lines each
        // field has 562.5; a move to 1126 would make the fields equal and lose the half line.
        EXPECT_EQ(exact.timing.vTotal % 2, format.timing.vTotal % 2) << exact.timing.vTotal;
        EXPECT_TRUE(withinOnePpm(exact.timing, c.frame))
            << exact.timing.pixelClockHz << " Hz over " << exact.timing.hTotal << " x " << exact.timing.vTotal;
    }
}

TEST(ExactRateTest, AStandardTimingAlreadyExactKeepsItsTotals)
{
    // DMT's 1920x1080@60 is 2200 x 1125 at 148.5 MHz, 60 Hz exactly.
    const DisplayTiming::TimingResult dmt = DisplayTiming::computeTiming(Standard::Dmt, 1920, 1080, 60);
    ASSERT_TRUE(dmt.ok);
    const DisplayTiming::ExactRateTiming exact = DisplayTiming::exactRateTiming(dmt.timing, FrameRate{60, 1});
    ASSERT_TRUE(exact.found);
    // Being exact is not enough here, as other totals are exact too: 2208 x 1125 at 149.04 MHz is
    // also 60 Hz in whole 10 kHz steps. The standard's own totals have to win.
    EXPECT_EQ(exact.timing.hTotal, dmt.timing.hTotal);
    EXPECT_EQ(exact.timing.vTotal, dmt.timing.vTotal);
    EXPECT_EQ(exact.timing.pixelClockHz, dmt.timing.pixelClockHz);
}

} // namespace
