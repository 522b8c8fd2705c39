/* SPDX-License-Identifier: MIT */
/*
 * CTA-861's video formats against edid-decode: every VIC and HDMI VIC it
 * lists is in the table, and each gives edid-decode's timing and rate, at
 * its rate and, with -N, at the video rate x 1000/1001 where edid-decode
 * has one; an interlaced format's half line is taken from edid-decode's
 * fields, not from the table's rule.
 */
#include "EdidDecode.h"
#include "SameTiming.h"

#include "timing/VideoFormatTable.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

using DisplayTiming::VideoFormatCodes;

namespace {

struct Codes {
    VideoFormatCodes codes;
    const char *listOption;
    const char *option;
    const char *listedAs;
};

constexpr Codes kCodes[] = {
    {VideoFormatCodes::Vic, "--list-vics", "--vic", "VIC"},
    {VideoFormatCodes::HdmiVic, "--list-hdmi-vics", "--hdmi-vic", "HDMI VIC"},
};

/* The codes edid-decode lists, in its order. */
std::vector<int> listedCodes(const Codes &codes)
{
    std::vector<int> listed;
    const std::string output = runEdidDecode(codes.listOption);
    const std::regex line(std::string("(^|\n)") + codes.listedAs + " +([0-9]+):");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        listed.push_back(std::stoi((*it)[2]));
    return listed;
}

std::string arguments(const Codes &codes, int code, bool videoRate)
{
    return std::string(videoRate ? "-N " : "") + codes.option + " " + std::to_string(code);
}

} // namespace

class VideoFormatReference : public EdidDecodeTest, public testing::WithParamInterface<Codes> {};

TEST_P(VideoFormatReference, EveryListedCodeGivesEdidDecodesTimingAtBothRates)
{
    const Codes codes = GetParam();
    const std::vector<int> listed = listedCodes(codes);
    ASSERT_FALSE(listed.empty());
    for (int code : listed) {
        const DisplayTiming::VideoFormat *format = DisplayTiming::findVideoFormat(codes.codes, code);
        ASSERT_NE(format, nullptr) << codes.listedAs << " " << code;
        for (bool videoRate : {false, true}) {
            SCOPED_TRACE(arguments(codes, code, videoRate));
            const ReferenceTiming reference = parseEdidDecode(runEdidDecode(arguments(codes, code, videoRate)));
            const DisplayTiming::TimingResult ours = DisplayTiming::videoFormatTimingOf(codes.codes, code, videoRate);
            if (videoRate && reference.clockHz == uint64_t(format->pixelClockKHz) * 1000) {
                /* edid-decode has no video rate for the code. */
                EXPECT_FALSE(format->hasVideoRate);
                EXPECT_FALSE(ours.ok);
                continue;
            }
            ASSERT_TRUE(ours.ok) << ours.error;
            expectSameTiming(ours.timing, reference);
            // edid-decode prints six decimals of the rate.
            EXPECT_NEAR(DisplayTiming::videoFormatRateHz(*format, videoRate), reference.rateHz, 1e-6);
        }
    }
}

TEST_P(VideoFormatReference, TableHoldsOnlyListedCodes)
{
    const Codes codes = GetParam();
    const std::vector<int> listedInOrder = listedCodes(codes);
    const std::set<int> listed(listedInOrder.begin(), listedInOrder.end());
    std::size_t count = 0;
    const DisplayTiming::VideoFormat *formats = DisplayTiming::videoFormats(codes.codes, count);
    std::set<int> ours;
    for (std::size_t i = 0; i < count; ++i)
        ours.insert(formats[i].code);
    EXPECT_EQ(ours, listed);
    EXPECT_EQ(ours.size(), count) << "a code twice";
}

INSTANTIATE_TEST_SUITE_P(Codes, VideoFormatReference, testing::ValuesIn(kCodes),
                         [](const testing::TestParamInfo<Codes> &info) {
                             return info.param.codes == VideoFormatCodes::Vic ? "Vic" : "HdmiVic";
                         });

/* The codes a text names, and refusals that say why. */
TEST(VideoFormatTable, RefusesUnknownCodesAndMissingVideoRates)
{
    const DisplayTiming::TimingResult unknown = DisplayTiming::videoFormatTimingOf(VideoFormatCodes::Vic, 0, false);
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.error, "CTA-861 defines no VIC 0");
    /* VIC 31 is 1080p at 50 Hz: no video rate. */
    const DisplayTiming::TimingResult fifty = DisplayTiming::videoFormatTimingOf(VideoFormatCodes::Vic, 31, true);
    EXPECT_FALSE(fifty.ok);
    EXPECT_EQ(fifty.error, "VIC 31 has no video rate (x 1000/1001)");
    const DisplayTiming::TimingResult hdmi = DisplayTiming::videoFormatTimingOf(VideoFormatCodes::HdmiVic, 5, false);
    EXPECT_EQ(hdmi.error, "CTA-861 defines no HDMI VIC 5");
}

TEST(VideoFormatTable, RatesAreTheFormatsKnownRates)
{
    const struct {
        int vic;
        bool videoRate;
        double rate;
    } kCases[] = {{16, false, 60.0},
                  {16, true, 60000.0 / 1001.0},
                  {5, false, 60.0},
                  {32, true, 24000.0 / 1001.0},
                  /* Two equal fields of 625 lines at 72 MHz. */
                  {39, false, 50.0}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.vic);
        const DisplayTiming::VideoFormat *format = DisplayTiming::findVideoFormat(VideoFormatCodes::Vic, c.vic);
        ASSERT_NE(format, nullptr);
        EXPECT_NEAR(DisplayTiming::videoFormatRateHz(*format, c.videoRate), c.rate, 1e-6);
    }
}
