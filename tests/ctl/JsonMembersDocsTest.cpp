/* SPDX-License-Identifier: MIT */
/*
 * The JSON documents' member names as docs/drellikctl-json.md shows them:
 * its examples use every name drellikctl writes and no other.
 */
#include "JsonMembers.h"
#include "timing/Timing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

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
    std::ifstream file(DRELLIK_SOURCE_DIR "/docs/drellikctl-json.md", std::ios::binary);
    ASSERT_TRUE(file) << "docs/drellikctl-json.md cannot be read";
    std::stringstream page;
    page << file.rdbuf();

    std::set<std::string> written(std::begin(JsonMember::kAll), std::end(JsonMember::kAll));
    for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields)
        written.insert(field.name);
    EXPECT_EQ(documentedMembers(page.str()), written);
}
