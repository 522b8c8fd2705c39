/* SPDX-License-Identifier: MIT */
/* The EDID reader on EDIDs the tests build: what the monitor says comes
 * through field by field, and broken bytes are refused with what is
 * wrong. */
#include "EdidBuilder.h"
#include "MonitorEdid.h"

#include <gtest/gtest.h>

namespace {

DisplayTiming::Timing panel2560x1440at60()
{
    return progressiveTiming(2560, 48, 32, 80, 1440, 3, 5, 33, 241500);
}

TEST(MonitorEdid, ReadsIdentityRangeTimingsAndFormats)
{
    EdidRange range;
    range.minVerticalHz = 48;
    range.maxVerticalHz = 144;
    range.minHorizontalKHz = 30;
    range.maxHorizontalKHz = 230;
    range.maxPixelClockMHz = 600;
    const std::vector<uint8_t> bytes = EdidBuilder()
                                           .maker("ZRD")
                                           .productCode(0x1234)
                                           .serialNumber(987654)
                                           .serialText("ZR27-0042")
                                           .name("Zerdan View27")
                                           .range(range)
                                           .detailedTiming(panel2560x1440at60())
                                           .videoFormat(16, true)
                                           .videoFormat(4)
                                           .bytes();
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    const MonitorEdid::Monitor &monitor = read.monitor;
    EXPECT_EQ(monitor.identity.maker, "ZRD");
    EXPECT_EQ(monitor.identity.productCode, 0x1234);
    EXPECT_EQ(monitor.identity.serialNumber, 987654u);
    EXPECT_EQ(monitor.identity.serialText, "ZR27-0042");
    EXPECT_EQ(monitor.identity.name, "Zerdan View27");
    ASSERT_TRUE(monitor.rangeLimits.has_value());
    EXPECT_EQ(monitor.rangeLimits->minVerticalHz, 48);
    EXPECT_EQ(monitor.rangeLimits->maxVerticalHz, 144);
    EXPECT_EQ(monitor.rangeLimits->maxHorizontalKHz, 230);
    EXPECT_EQ(monitor.rangeLimits->maxPixelClockHz, 600000000u);
    ASSERT_NE(monitor.preferredTiming(), nullptr);
    const DisplayTiming::Timing &timing = *monitor.preferredTiming();
    const DisplayTiming::Timing expected = panel2560x1440at60();
    for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields)
        EXPECT_EQ(timing.*field.member, expected.*field.member) << field.name;
    EXPECT_EQ(timing.pixelClockHz, 241500000u);
    ASSERT_EQ(monitor.videoFormats.size(), 2u);
    EXPECT_EQ(monitor.videoFormats[0].vic, 16);
    EXPECT_TRUE(monitor.videoFormats[0].native);
    EXPECT_EQ(monitor.extensionCount, 1);
}

/* A block of a kind libdisplay-info does not know is an extension all
 * the same, as the EDID counts it. */
TEST(MonitorEdid, CountsExtensionsAsTheEdidDoes)
{
    std::vector<uint8_t> bytes = EdidBuilder().detailedTiming(panel2560x1440at60()).ctaExtension().bytes();
    bytes[128] = 0x03;
    EdidBuilder::fixChecksums(bytes);
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.monitor.extensionCount, 1);
}

struct Broken {
    const char *name;
    void (*breakIt)(std::vector<uint8_t> &bytes);
    const char *error;
};

const Broken kBroken[] = {
    {"Empty", [](std::vector<uint8_t> &b) { b.clear(); }, "the EDID is empty"},
    {"ShortBlock", [](std::vector<uint8_t> &b) { b.resize(100); }, "a short block: 100 bytes"},
    {"EndsShort", [](std::vector<uint8_t> &b) { b.resize(200); }, "ends in a short block: 200 bytes"},
    {"Oversized", [](std::vector<uint8_t> &b) { b.resize(257 * 128); }, "more than an EDID holds"},
    {"BadChecksum", [](std::vector<uint8_t> &b) { b[20] ^= 1; }, "block 0's checksum is wrong"},
    {"ExtensionChecksum", [](std::vector<uint8_t> &b) { b[130] ^= 1; }, "block 1's checksum is wrong"},
    {"CountPastTheEnd",
     [](std::vector<uint8_t> &b) {
         b[126] = 3;
         EdidBuilder::fixChecksums(b);
     },
     "block 0 counts 3 extension blocks but only 1 follows"},
    {"NoHeader",
     [](std::vector<uint8_t> &b) {
         b[1] = 0;
         EdidBuilder::fixChecksums(b);
     },
     "does not start with the EDID header"},
};

class MonitorEdidRefuses : public testing::TestWithParam<Broken> {};

TEST_P(MonitorEdidRefuses, SaysWhatIsWrong)
{
    std::vector<uint8_t> bytes = EdidBuilder().detailedTiming(panel2560x1440at60()).videoFormat(16).bytes();
    GetParam().breakIt(bytes);
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find(GetParam().error), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(Broken, MonitorEdidRefuses, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<Broken> &info) { return std::string(info.param.name); });

} // namespace
