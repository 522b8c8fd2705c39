/* SPDX-License-Identifier: MIT */
/*
 * The JSON documents as docs/drellikctl-json.md shows them: its examples
 * use every member name drellikctl writes and no other, and its sections
 * and examples name each document's format and version as drellikctl
 * writes them.
 */
#include "DocumentText.h"
#include "InputRanges.h"
#include "JsonMembers.h"
#include "timing/Timing.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <utility>

namespace {

using FormatAndVersion = std::pair<std::string, int>;

const std::string kJsonPage = DRELLIK_SOURCE_DIR "/docs/drellikctl-json.md";

/* Every match of a pattern whose two groups are a format name and a version. */
std::set<FormatAndVersion> formatsMatching(const std::string &text, const std::regex &pattern)
{
    std::set<FormatAndVersion> formats;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), last; it != last; ++it)
        formats.insert({(*it)[1], std::stoi((*it)[2])});
    return formats;
}

/* The members ("name": ...) of the page's ```json examples. */
std::set<std::string> documentedMembers(const std::string &page)
{
    std::set<std::string> members;
    const std::regex example("```json\\n([\\s\\S]*?)```");
    const std::regex member("\"([A-Za-z]+)\"\\s*:");
    for (std::sregex_iterator it(page.begin(), page.end(), example), last; it != last; ++it) {
        const std::string block = (*it)[1];
        for (std::sregex_iterator m(block.begin(), block.end(), member); m != last; ++m)
            members.insert((*m)[1]);
    }
    return members;
}

} // namespace

TEST(JsonMemberDocuments, ExamplesUseExactlyTheNamesTheProgramWrites)
{
    const std::string page = fileText(kJsonPage);
    ASSERT_FALSE(page.empty()) << "docs/drellikctl-json.md cannot be read";

    std::set<std::string> written(std::begin(JsonMember::kAll), std::end(JsonMember::kAll));
    for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields)
        written.insert(field.name);
    EXPECT_EQ(documentedMembers(page), written);
}

TEST(JsonMemberDocuments, EachDocumentHasASectionAndAnExampleWithItsFormatAndVersion)
{
    const std::string page = fileText(kJsonPage);
    ASSERT_FALSE(page.empty()) << "docs/drellikctl-json.md cannot be read";

    std::set<FormatAndVersion> written;
    for (const JsonDocumentFormat &format : kJsonDocumentFormats)
        written.insert({format.name, format.version});
    /* "## `drellikctl list --json`: format `drellikctl-list`, version 1" */
    const std::regex heading("\\n## [^\\n]*: format `([a-z-]+)`, version ([0-9]+)\\n");
    /* "format": "drellikctl-list", then "version": 1 */
    const std::regex example("\"format\": \"([a-z-]+)\",\\s*\"version\": ([0-9]+)");
    EXPECT_EQ(formatsMatching(page, heading), written);
    EXPECT_EQ(formatsMatching(page, example), written);
}

/* The override object's ranges are the limits the file reader keeps:
 * the driver's for a standard override, the record's for a detailed one. */
TEST(JsonMemberDocuments, OverrideRangesAreTheReadersLimits)
{
    const std::string page = fileText(kJsonPage);
    ASSERT_FALSE(page.empty()) << "docs/drellikctl-json.md cannot be read";
    for (const InputRange &range : {kDriverSizeRange, kDriverRateRange, kRecordFieldRange, kRecordClockKHzRange}) {
        const std::string stated = std::to_string(range.minimum) + " to " + std::to_string(range.maximum) + ", ";
        EXPECT_NE(page.find(stated), std::string::npos) << stated;
    }
}
