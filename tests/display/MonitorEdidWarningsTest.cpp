/* SPDX-License-Identifier: MIT */
/* libdisplay-info's own warnings reach the reader word for word. The
 * library writes them to a memory stream; Windows has none, and there the
 * stream is the project's patch (scripts/windows/libdisplay-info-patches),
 * a temporary file read back, so under Wine these tests are what tells a
 * patch that loses or mangles the text. The numbers in them go through
 * the library's printf formats, which on Windows are MinGW-w64's. */
#include "EdidBuilder.h"
#include "MonitorEdid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

struct Flawed {
    const char *name;
    std::vector<uint8_t> (*bytes)();
    const char *warning;
};

EdidBuilder panel()
{
    return EdidBuilder().detailedTiming(progressiveTiming(1920, 88, 44, 148, 1080, 4, 5, 36, 148500));
}

const Flawed kFlawed[] = {
    {"VerticalRangeReversed",
     [] {
         EdidRange range;
         range.minVerticalHz = 75;
         range.maxVerticalHz = 50;
         return panel().range(range).bytes();
     },
     "  Display Range Limits: Min vertical rate > max vertical rate."},
    {"UnknownDescriptor",
     [] {
         /* The builder leaves the base block's last descriptor a dummy
          * one; a tag no descriptor has is reported in hexadecimal. */
         std::vector<uint8_t> bytes = panel().bytes();
         bytes[54 + 3 * 18 + 3] = 0x2b;
         EdidBuilder::fixChecksums(bytes);
         return bytes;
     },
     "  Unknown Type 0x2b."},
};

void PrintTo(const Flawed &flawed, std::ostream *out)
{
    *out << flawed.name;
}

class MonitorEdidWarns : public testing::TestWithParam<Flawed> {};

TEST_P(MonitorEdidWarns, PassesOnTheLibrarysText)
{
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(GetParam().bytes());
    ASSERT_TRUE(read.ok) << read.error;
    const std::vector<std::string> &warnings = read.monitor.warnings;
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "Block 0, Base EDID:");
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), GetParam().warning), warnings.end())
        << testing::PrintToString(warnings);
}

INSTANTIATE_TEST_SUITE_P(Flawed, MonitorEdidWarns, testing::ValuesIn(kFlawed),
                         [](const testing::TestParamInfo<Flawed> &info) { return std::string(info.param.name); });

} // namespace
