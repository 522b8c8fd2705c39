/* SPDX-License-Identifier: MIT */
/* The override text: what the manager writes, and the panel's reading of
 * width, height and refresh rate back from any text, with the odd inputs
 * read exactly as the toolkit's number conversion read them before. */
#include "OverrideText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// One input text and the numbers expected from it. A part that cannot be read is expected as 0, so
// 0 stands both for a written zero and for a missing or malformed part.
struct TextCase {
    const char *name;
    // Held as a std::string because two cases carry NUL characters inside the text; a C string
    // would end at the first of them and lose the rest.
    std::string text;
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};

// GoogleTest finds this through argument-dependent lookup and shows the case name in place of the
// raw text, which may hold control characters.
void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.name;
}

class OverrideTextReading : public ::testing::TestWithParam<TextCase> {};

// The three parts are read independently, so a bad one must not spoil the others. "1920X1080@60
// Hz" has no lower-case x: the whole left side fails as a width and the height is missing, yet the
// rate still reads 60.
TEST_P(OverrideTextReading, ReadsEachPartOrZero)
{
    const OverrideMode mode = parseOverrideText(GetParam().text);
    EXPECT_EQ(mode.width, GetParam().width);
    EXPECT_EQ(mode.height, GetParam().height);
    EXPECT_EQ(mode.refreshRate, GetParam().refreshRate);
}

using namespace std::string_literals;

// The rate ends at its first blank, so "6 0 Hz" gives 6, while "60Hz" stays one piece and gives 0.
// Surplus sections are dropped: "1920x1080x32@60@2 Hz" gives 1920, 1080 and 60. 4294967356 is 2^32
// + 60, so a conversion that wrapped would return 60 where 0 is expected. Some literals are split
// after \x1f, \xa0 or \0 because the digits that follow would otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, OverrideTextReading,
    ::testing::Values(TextCase{"FullText", "1920x1080@60 Hz", 1920, 1080, 60},
                      TextCase{"NoUnit", "1920x1080@60", 1920, 1080, 60},
                      TextCase{"NoRefreshRate", "1920x1080", 1920, 1080, 0}, TextCase{"WidthOnly", "1920", 1920, 0, 0},
                      TextCase{"NoHeight", "1920x@60 Hz", 1920, 0, 60}, TextCase{"SeparatorsOnly", "x@ Hz", 0, 0, 0},
                      TextCase{"Empty", "", 0, 0, 0}, TextCase{"UnitWithoutBlank", "1920x1080@60Hz", 1920, 1080, 0},
                      TextCase{"UpperCaseXIsNoSeparator", "1920X1080@60 Hz", 0, 0, 60},
                      TextCase{"MoreSectionsThanThree", "1920x1080x32@60@2 Hz", 1920, 1080, 60},
                      TextCase{"ThirtyTwoBitLimits", "2147483647x-2147483648@1 Hz", INT_MAX, INT_MIN, 1},
                      TextCase{"BeyondThirtyTwoBits", "2147483648x-2147483649@4294967356 Hz", 0, 0, 0},
                      TextCase{"Hexadecimal", "0x780x1080@60 Hz", 0, 780, 60},
                      TextCase{"LeadingZeros", "0001920x01080@060 Hz", 1920, 1080, 60},
                      TextCase{"Signs", "+1920x-1080@+60 Hz", 1920, -1080, 60},
                      TextCase{"TwoSigns", "+-1920x-+1080@--60 Hz", 0, 0, 0},
                      TextCase{"SignAlone", "+x-@+ Hz", 0, 0, 0},
                      TextCase{"BlankAfterSign", "- 1920x1080@60 Hz", 0, 1080, 60},
                      TextCase{"WhiteSpaceAround", " 1920 x\t1080\n@\v60\f Hz", 1920, 1080, 60},
                      TextCase{"CarriageReturn", "1920\rx1080\r@60\r Hz", 1920, 1080, 60},
                      TextCase{"BlankInsideANumber", "19 20x10 80@60 Hz", 0, 0, 60},
                      TextCase{"BlankEndsTheRefreshRate", "1920x1080@6 0 Hz", 1920, 1080, 6},
                      TextCase{"OtherControlCharacter",
                               "\x1f"
                               "1920x1080\x1c@60 Hz",
                               0, 0, 60},
                      TextCase{"NoBreakSpaceIsNoWhiteSpace",
                               "\xa0"
                               "1920x1080\xa0@60 Hz",
                               0, 0, 60},
                      TextCase{"NulEndsANumber",
                               "19\0"
                               "20x1080\0junk@60 Hz"s,
                               19, 1080, 60},
                      TextCase{"NulFirst",
                               "\0"
                               "1920x1080@60 Hz"s,
                               0, 1080, 60},
                      TextCase{"DigitsBeyondAscii", "\xb9\xb2x1080@60 Hz", 0, 1080, 60},
                      TextCase{"GroupSeparator", "1,920x1080@60 Hz", 0, 1080, 60},
                      TextCase{"FarBeyondThirtyTwoBits", "99999999999999999999x1080@60 Hz", 0, 1080, 60}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

struct ModeCase {
    int32_t width;
    int32_t height;
    int32_t refreshRate;
    const char *text;
};

class OverrideTextRoundTrip : public ::testing::TestWithParam<ModeCase> {};

// Parses the text just produced, after comparing it with the expected literal, so a writer and
// reader that drift together still fail. INT_MIN must survive too, although its digits,
// 2147483648, exceed INT_MAX before the sign is applied.
TEST_P(OverrideTextRoundTrip, WrittenTextReadsBackAsTheMode)
{
    const ModeCase &c = GetParam();
    const std::string text = formatOverrideText(c.width, c.height, c.refreshRate);
    EXPECT_EQ(text, c.text);
    const OverrideMode mode = parseOverrideText(text);
    EXPECT_EQ(mode.width, c.width);
    EXPECT_EQ(mode.height, c.height);
    EXPECT_EQ(mode.refreshRate, c.refreshRate);
}

// The zero mode is written as "0x0@0 Hz" and reads back as three zeros, the same result that an
// unreadable text gives.
INSTANTIATE_TEST_SUITE_P(Modes, OverrideTextRoundTrip,
                         ::testing::Values(ModeCase{1920, 1080, 60, "1920x1080@60 Hz"}, ModeCase{0, 0, 0, "0x0@0 Hz"},
                                           ModeCase{-1, 600, 75, "-1x600@75 Hz"},
                                           ModeCase{INT_MAX, INT_MIN, -1, "2147483647x-2147483648@-1 Hz"},
                                           ModeCase{INT_MIN, INT_MIN, INT_MIN,
                                                    "-2147483648x-2147483648@-2147483648 Hz"}));

} // namespace
