/* SPDX-License-Identifier: MIT */
/* The EDID reader on EDIDs the tests build: what the monitor says comes
 * through field by field, and broken bytes are refused with what is
 * wrong. */
#include "MonitorEdid.h"
#include "EdidBuilder.h"
#include "MonitorEdidText.h"

#include <gtest/gtest.h>

namespace {

// The arguments run active, front porch, sync and back porch, first across and then down, with the
// clock in kHz last. A line is 2560+48+32+80 = 2720 pixels and a frame 1440+3+5+33 = 1481 lines,
// which at 241500 kHz gives 59.95 Hz.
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
    // Stated in MHz here and read back in Hz: 600 comes out as 600000000.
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
    // A refused EDID leaves nothing to compare, so the test ends here and prints the reader's
    // reason.
    ASSERT_TRUE(read.ok) << read.error;
    const MonitorEdid::Monitor &monitor = read.monitor;
    EXPECT_EQ(monitor.identity.maker, "ZRD");
    EXPECT_EQ(monitor.identity.productCode, 0x1234);
    EXPECT_EQ(monitor.identity.serialNumber, 987654u);
    EXPECT_EQ(monitor.identity.serialText, "ZR27-0042");
    EXPECT_EQ(monitor.identity.name, "Zerdan View27");
    // The limits may be an empty optional and the preferred timing a null pointer, so each is
    // asserted before it is dereferenced.
    ASSERT_TRUE(monitor.rangeLimits.has_value());
    EXPECT_EQ(monitor.rangeLimits->minVerticalHz, 48);
    EXPECT_EQ(monitor.rangeLimits->maxVerticalHz, 144);
    EXPECT_EQ(monitor.rangeLimits->maxHorizontalKHz, 230);
    EXPECT_EQ(monitor.rangeLimits->maxPixelClockHz, 600000000u);
    ASSERT_NE(monitor.preferredTiming(), nullptr);
    const DisplayTiming::Timing &timing = *monitor.preferredTiming();
    const DisplayTiming::Timing expected = panel2560x1440at60();
    // The comparison walks the field table by member pointer, so a mismatch is reported under the
    // field's name and a field added to the table is compared as well.
    for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields)
        EXPECT_EQ(timing.*field.member, expected.*field.member) << field.name;
    // The loop compares with a timing from the same helper that fed the builder; this literal pins
    // the step from kHz to Hz on its own.
    EXPECT_EQ(timing.pixelClockHz, 241500000u);
    // The formats come back in the order they were added, 16 first and marked native. The size is
    // asserted so that the indexing below stays in bounds.
    ASSERT_EQ(monitor.videoFormats.size(), 2u);
    EXPECT_EQ(monitor.videoFormats[0].vic, 16);
    EXPECT_TRUE(monitor.videoFormats[0].native);
    // No extension was asked for by name: the builder makes one to hold the video formats.
    EXPECT_EQ(monitor.extensionCount, 1);
}

/* A block of a kind libdisplay-info does not know is an extension all
 * the same, as the EDID counts it. */
TEST(MonitorEdid, CountsExtensionsAsTheEdidDoes)
{
    std::vector<uint8_t> bytes = EdidBuilder().detailedTiming(panel2560x1440at60()).ctaExtension().bytes();
    // Byte 128 is the first byte of block 1, where an extension states its kind.
    bytes[128] = 0x03;
    // Without this the changed byte would leave block 1 with a wrong checksum, and the EDID would
    // be refused before its count could be read.
    EdidBuilder::fixChecksums(bytes);
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.monitor.extensionCount, 1);
}

struct Broken {
    const char *name;
    // Damages a good EDID of two blocks in place.
    void (*breakIt)(std::vector<uint8_t> &bytes);
    // A part of the expected message; the test searches for it and does not compare the whole.
    const char *error;
};

// Lengths are held against blocks of 128 bytes: 100 is less than one, 200 is one and 72 bytes
// over, and 257 blocks are one more than a base block with the 255 extensions its count byte can
// state. Bytes 20 and 130 lie in blocks 0 and 1, so flipping a bit there spoils the sum of that
// block alone.
const Broken kBroken[] = {
    {"Empty", [](std::vector<uint8_t> &b) { b.clear(); }, "the EDID is empty"},
    {"ShortBlock", [](std::vector<uint8_t> &b) { b.resize(100); }, "a short block: 100 bytes"},
    {"EndsShort", [](std::vector<uint8_t> &b) { b.resize(200); }, "ends in a short block: 200 bytes"},
    {"Oversized", [](std::vector<uint8_t> &b) { b.resize(257 * 128); }, "more than an EDID holds"},
    {"BadChecksum", [](std::vector<uint8_t> &b) { b[20] ^= 1; }, "block 0's checksum is wrong"},
    {"ExtensionChecksum", [](std::vector<uint8_t> &b) { b[130] ^= 1; }, "block 1's checksum is wrong"},
    {"CountPastTheEnd",
     [](std::vector<uint8_t> &b) {
         // Byte 126 holds the number of extensions. The checksum is mended afterwards so that the
         // refusal is about the count.
         b[126] = 3;
         EdidBuilder::fixChecksums(b);
     },
     "block 0 counts 3 extension blocks but only 1 follows"},
    {"NoHeader",
     [](std::vector<uint8_t> &b) {
         // The header's second byte is 0xff in a good EDID. Here too the checksum is mended, to
         // leave the header as the one fault.
         b[1] = 0;
         EdidBuilder::fixChecksums(b);
     },
     "does not start with the EDID header"},
};

class MonitorEdidRefuses : public testing::TestWithParam<Broken> {};

TEST_P(MonitorEdidRefuses, SaysWhatIsWrong)
{
    // The video format brings the extension block that the rows cutting at byte 200, flipping byte
    // 130 or miscounting the blocks rely on.
    std::vector<uint8_t> bytes = EdidBuilder().detailedTiming(panel2560x1440at60()).videoFormat(16).bytes();
    GetParam().breakIt(bytes);
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find(GetParam().error), std::string::npos) << read.error;
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Broken, MonitorEdidRefuses, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<Broken> &info) { return std::string(info.param.name); });

/* A descriptor's bytes as the monitor wrote them, and the text they read
 * as: code page 437, whatever the bytes. */
struct DescriptorTextCase {
    const char *name;
    const char *bytes;
    const char *text; /* UTF-8 */
};

// The Latin-1 row is split into several literals because a hex escape takes in every hex digit
// after it: \xc9 written against "cran" would swallow the c. The last row fills all 13 places and
// grows to 26 bytes of UTF-8, so the length limit has to count characters, not bytes.
const DescriptorTextCase kDescriptorTexts[] = {
    {"Ascii", "Zerdan View27", "Zerdan View27"},
    // A Latin-1 "Écran 24²" is not UTF-8: each byte is code page 437's.
    {"Latin1",
     "\xc9"
     "cran 24\xb2",
     "\xe2\x95\x94"
     "cran 24\xe2\x96\x93"},
    // A terminal would act on the escape and ring the bell.
    {"ControlBytes", "A\x1b[2J\x07", "A\xe2\x86\x90[2J\xe2\x80\xa2"},
    {"DeleteAndTheLastByte", "\x7f\xff", "\xe2\x8c\x82\xc2\xa0"},
    {"ThirteenTwoByteCharacters", "\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82",
     "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
};

class MonitorEdidTexts : public testing::TestWithParam<DescriptorTextCase> {};

/* Each reads as valid UTF-8 and is a text the override file reads back. */
TEST_P(MonitorEdidTexts, ReadAsCodePage437)
{
    const DescriptorTextCase &c = GetParam();
    // The same bytes go into the name and the serial text, so both descriptors are held to one
    // decoding.
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(
        EdidBuilder().maker("@@@").name(c.bytes).serialText(c.bytes).bytes());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.monitor.identity.name, c.text);
    EXPECT_EQ(read.monitor.identity.serialText, c.text);
    EXPECT_EQ(MonitorEdid::descriptorTextProblem(c.text), "");
    // A monitor without a maker gives the ID zero: what the file reads.
    EXPECT_EQ(read.monitor.identity.maker, "@@@");
    EXPECT_TRUE(MonitorEdid::isMakerId(read.monitor.identity.maker));
}

INSTANTIATE_TEST_SUITE_P(Descriptors, MonitorEdidTexts, testing::ValuesIn(kDescriptorTexts),
                         [](const testing::TestParamInfo<DescriptorTextCase> &info) {
                             return std::string(info.param.name);
                         });

struct ForeignText {
    const char *name;
    // A std::string and not a char pointer, because the Nul row has a zero byte inside its text
    // and needs its length of 7 kept.
    std::string text;
    // The whole message, compared for equality.
    const char *problem;
};

class MonitorEdidForeignTexts : public testing::TestWithParam<ForeignText> {};

TEST_P(MonitorEdidForeignTexts, AreNoDescriptorsText)
{
    EXPECT_EQ(MonitorEdid::descriptorTextProblem(GetParam().text), GetParam().problem);
}

// The first three rows are short enough, so the character alone is at fault. The last is 14
// characters that the code page does hold, one more than the 13 accepted above, so only its length
// is.
INSTANTIATE_TEST_SUITE_P(
    Texts, MonitorEdidForeignTexts,
    testing::Values(ForeignText{"NotInTheCodePage", "Zerdan \xe4\xb8\xad",
                                "holds U+4E2D, which no EDID descriptor holds (its texts are code page 437)"},
                    ForeignText{"AControl", "Zerdan\n",
                                "holds U+000A, which no EDID descriptor holds (its texts are code page 437)"},
                    ForeignText{"Nul", std::string("Zer\0dan", 7),
                                "holds U+0000, which no EDID descriptor holds (its texts are code page 437)"},
                    ForeignText{"FourteenCharacters",
                                "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
                                "is longer than 13 characters, the most an EDID descriptor holds"}),
    [](const testing::TestParamInfo<ForeignText> &info) { return std::string(info.param.name); });

// The number and the text are two separate samples that share a verdict; they are not one
// monitor's pair.
struct SerialCase {
    uint32_t number;
    const char *text;
    bool tells;
};

/* A serial every unit of a model gives tells none apart. */
TEST(MonitorEdid, PlaceholderSerialsTellNothing)
{
    // The last row sits close to the placeholders 0x01010101 and "0000" and still tells, so a near
    // match must not be taken for a placeholder.
    const SerialCase cases[] = {
        {0, "", false},      {0x01010101, "0000", false}, {0xffffffff, "        ", false},
        {1111, "1", false},  {7, "XXXXXXXX", false},      {987654, "ZR27-0042", true},
        {41, "00001", true}, {0x01010102, "0101", true},
    };
    for (const SerialCase &c : cases) {
        MonitorEdid::Identity identity;
        identity.serialNumber = c.number;
        EXPECT_EQ(identity.serialNumberTells(), c.tells) << c.number;
        // Zero tells nothing, as the first row shows, so from here hasSerial() can rest on the
        // text alone.
        identity.serialNumber = 0;
        identity.serialText = c.text;
        EXPECT_EQ(identity.serialTextTells(), c.tells) << c.text;
        EXPECT_EQ(identity.hasSerial(), c.tells) << c.text;
    }
}

} // namespace
