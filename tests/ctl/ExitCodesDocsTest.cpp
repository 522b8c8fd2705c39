/* SPDX-License-Identifier: MIT */
/*
 * The exit codes as the manual page and the README list them: every code
 * of the table, with the table's meaning, and no code the table lacks.
 */
#include "DocumentText.h"
#include "ExitCodes.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace {

// The code as the documents and the help write it, which makes it the key for every lookup below.
// ExitInterrupted alone gets a "+n" after its number, so a page that gives the bare number for it
// counts as lacking that code.
std::string codeText(const ExitCodeMeaning &entry)
{
    return std::to_string(int(entry.code)) + (entry.code == ExitInterrupted ? "+n" : "");
}

/* The ".TP / .B code / text" entries of the page's EXIT STATUS section. */
std::map<std::string, std::string> manualPageCodes(const std::string &page)
{
    std::map<std::string, std::string> codes;
    const std::size_t start = page.find(".SH EXIT STATUS");
    // When no section follows, end is npos; the length npos - start is then still larger than what
    // is left, and substr runs to the end of the page.
    const std::size_t end = page.find("\n.SH ", start + 1);
    const std::string section = page.substr(start, end - start);
    // The text of an entry runs up to the next .TP or .PP. The lookahead leaves that .TP unread,
    // for if the match took it in, the next entry could not start there and would be skipped.
    const std::regex entry(R"(\.TP\n\.B (\S+)\n([\s\S]*?)(?=\n\.TP|\n\.PP|$))");
    for (std::sregex_iterator it(section.begin(), section.end(), entry), last; it != last; ++it)
        codes[(*it)[1]] = normalized((*it)[2]);
    return codes;
}

/* The "- `code` text" lines after the README's "Exit codes:". */
std::map<std::string, std::string> readmeCodes(const std::string &readme)
{
    std::map<std::string, std::string> codes;
    const std::size_t start = readme.find("Exit codes:");
    // The search for the blank line starts at the first item and not at the heading, as a blank
    // line between "Exit codes:" and the list would otherwise end the section before any item.
    const std::size_t end = readme.find("\n\n", readme.find("\n- ", start));
    const std::string section = readme.substr(start, end - start);
    const std::regex line(R"(\n- `([^`]+)` ([^\n]*))");
    for (std::sregex_iterator it(section.begin(), section.end(), line), last; it != last; ++it)
        codes[(*it)[1]] = normalized((*it)[2]);
    return codes;
}

// One document under test. The name becomes part of the test's name, so it has to keep to letters
// and digits; codes is the reader that knows the document's markup.
struct Document {
    const char *name;
    const char *path;
    std::map<std::string, std::string> (*codes)(const std::string &);
};

class ExitCodeDocuments : public testing::TestWithParam<Document> {};

TEST_P(ExitCodeDocuments, ListEveryCodeWithTheTablesMeaning)
{
    const std::map<std::string, std::string> listed = GetParam().codes(fileText(GetParam().path));
    // Tells a list that could not be read from one that lacks a single code.
    ASSERT_FALSE(listed.empty()) << GetParam().path;
    for (const ExitCodeMeaning &entry : kExitCodes) {
        const auto found = listed.find(codeText(entry));
        ASSERT_NE(found, listed.end()) << "code " << codeText(entry) << " missing in " << GetParam().path;
        EXPECT_EQ(found->second, normalized(entry.meaning)) << "code " << codeText(entry);
    }
    // Every code of the table was found by now and a map's keys are unique, so an equal count
    // rules out extra codes.
    EXPECT_EQ(listed.size(), std::size(kExitCodes)) << "a code the table lacks in " << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Docs, ExitCodeDocuments,
                         testing::Values(Document{"ManualPage", DRELLIK_SOURCE_DIR "/packaging/drellikctl.1.in",
                                                  manualPageCodes},
                                         Document{"Readme", DRELLIK_SOURCE_DIR "/README.md", readmeCodes}),
                         [](const testing::TestParamInfo<Document> &info) { return std::string(info.param.name); });

TEST(ExitCodeHelp, ListsEveryCode)
{
    // The line break and indent before the code and the space after it make the match whole: a
    // code 1 is sought as "\n  1 " and is not found in a line for 10.
    const std::string help = exitCodesHelp();
    for (const ExitCodeMeaning &entry : kExitCodes)
        EXPECT_NE(help.find("\n  " + codeText(entry) + " "), std::string::npos) << help;
}

} // namespace
