/* SPDX-License-Identifier: MIT */
/* An EDID file's contents to bytes: binary as it is, and each hex dump an
 * operator has (xxd -p, edid-decode's whole report, bytes with 0x and
 * commas), each giving the same bytes; what is not an EDID file refused
 * with what is wrong and where. */
#include "EdidBuilder.h"
#include "EdidBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::vector<uint8_t> edid()
{
    return EdidBuilder()
        .name("Arvel 27Q")
        .detailedTiming(progressiveTiming(2560, 48, 32, 80, 1440, 3, 5, 33, 241500))
        .videoFormat(16, true)
        .bytes();
}

/* The bytes in rows of perRow, each byte as format prints it, joined by
 * separator; a row per line, and a blank line after each block when
 * blankLines. */
std::string dump(const std::vector<uint8_t> &bytes, std::size_t perRow, const char *format, const char *separator,
                 bool blankLines)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, format, unsigned(bytes[i]));
        text += byte;
        const bool rowEnds = (i + 1) % perRow == 0 || i + 1 == bytes.size();
        text += rowEnds ? "\n" : separator;
        if (blankLines && (i + 1) % 128 == 0)
            text += "\n";
    }
    return text;
}

/* edid-decode's report: its hex section, a rule, and the decoded text,
 * whose words are no hex. */
std::string edidDecodeReport(const std::vector<uint8_t> &bytes)
{
    return "edid-decode (hex):\n\n" + dump(bytes, 16, "%02x", " ", true) +
           "----------------\n\nBlock 0, Base EDID:\n  EDID Structure Version & Revision: 1.4\n"
           "  Vendor & Product Identification:\n    Manufacturer: QXV\n    Model: 10833\n"
           "    Display Product Name: 'Arvel 27Q'\nChecksum: 0x3c\n\n----------------\n\n"
           "EDID conformity: PASS\n";
}

struct ReadCase {
    const char *name;
    std::string (*contents)(const std::vector<uint8_t> &bytes);
};

const ReadCase kReadable[] = {
    {"Binary", [](const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }},
    {"XxdPlain", [](const std::vector<uint8_t> &b) { return dump(b, 30, "%02x", "", false); }},
    {"EdidDecodeReport", edidDecodeReport},
    {"SpacedWith0x", [](const std::vector<uint8_t> &b) { return dump(b, 8, "0x%02X", ", ", false); }},
    {"OneLineNoNewline",
     [](const std::vector<uint8_t> &b) {
         std::string text = dump(b, b.size(), "%02x", " ", false);
         text.pop_back();
         return text;
     }},
    {"WindowsLineEnds",
     [](const std::vector<uint8_t> &b) {
         std::string text;
         for (const char c : dump(b, 16, "%02x", " ", false))
             text += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return text;
     }},
};

class EdidBytesReads : public testing::TestWithParam<ReadCase> {};

TEST_P(EdidBytesReads, TheSameBytesFromEachForm)
{
    const std::vector<uint8_t> bytes = edid();
    const EdidBytes::Bytes read = EdidBytes::fromFileContents(GetParam().contents(bytes));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bytes, bytes);
}

INSTANTIATE_TEST_SUITE_P(Forms, EdidBytesReads, testing::ValuesIn(kReadable),
                         [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

struct RefusedCase {
    const char *name;
    std::string contents;
    std::string error;
};

const RefusedCase kRefused[] = {
    {"Empty", "", "the file is empty"},
    {"OnlySpace", " \n\t\n", "the file holds no hex bytes"},
    {"OddDigits", "00 ff ff\nff f\n", "line 2: \"f\" has an odd number of hex digits"},
    {"OddDigitsAfter0x", "0x00 0xfff\n", "line 1: \"0xfff\" has an odd number of hex digits"},
    {"NotHex", "00 ff\n\nff zz ff\n", "line 3: \"zz\" is not hex"},
    {"Words", "Block 0, Base EDID:\n", "line 1: \"Block\" is not hex"},
    {"Oversized", std::string(EdidBytes::kMaxFileBytes + 1, '0'),
     std::to_string(EdidBytes::kMaxFileBytes + 1) + " bytes are more than any EDID file holds"},
};

class EdidBytesRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(EdidBytesRefuses, SaysWhatIsWrongAndWhere)
{
    const EdidBytes::Bytes read = EdidBytes::fromFileContents(GetParam().contents);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Contents, EdidBytesRefuses, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

} // namespace
