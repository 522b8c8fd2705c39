/* SPDX-License-Identifier: MIT */
/*
 * The timing standards as the manual page, the README and the JSON
 * documents' description name them: the table's names in its order,
 * which of them the driver computes, which are computed here, and the
 * names an override is kept with.
 */
#include "DocumentText.h"
#include "timing/DriverCodeNames.h"
#include "timing/StandardTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using DisplayTiming::StandardRow;

namespace {

const std::string kManualPage = DRELLIK_SOURCE_DIR "/packaging/drellikctl.1.in";
const std::string kReadme = DRELLIK_SOURCE_DIR "/README.md";
const std::string kJsonPage = DRELLIK_SOURCE_DIR "/docs/drellikctl-json.md";

/* "a, b and c", with each name between the marks given. */
std::string proseList(const std::vector<std::string> &names, const std::string &mark = "")
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first. Of three names the second gets ", "
        // and the third " and "; two names are joined by " and " alone, one stands by itself, and
        // none gives an empty text.
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += mark + names[i] + mark;
    }
    return text;
}

// Keeps the table's order. The prose is searched for the whole joined list, so a document that
// names the same standards in another order fails.
std::vector<std::string> namesComputedBy(bool driver)
{
    std::vector<std::string> names;
    for (const StandardRow &row : DisplayTiming::standardRows()) {
        if (row.computedByDriver() == driver)
            names.push_back(row.name);
    }
    return names;
}

std::string defaultLabel()
{
    return DisplayTiming::standardRow(DisplayTiming::kDefaultStandard).label;
}

// Always gives at least one part: a text without the separator comes back whole, and one that ends
// in it gives an empty last part. The separator must not be empty, since start would then never
// move on.
std::vector<std::string> splitOn(const std::string &text, const std::string &separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

/* The --standard choices on a command's synopsis lines; none when the
 * command or the option is missing. */
std::vector<std::string> synopsisChoices(const std::string &page, const std::string &command)
{
    // The line breaks on both sides make the command the whole rest of its line, so a longer
    // command that begins with the same letters is not taken for it.
    const std::size_t start = page.find("\n.B drellikctl " + command + "\n");
    if (start == std::string::npos)
        return {};
    const std::string synopsis = page.substr(start, page.find("\n.br", start + 1) - start);
    // Matches a line such as .RB [ \-\-standard " " a | b ] and captures "a | b". The pattern ends
    // in a line break, while the synopsis was cut before the one in front of .br, so the option
    // has to be followed by another line of the same synopsis.
    const std::regex option(R"(\n\.RB \[ \\-\\-standard " " ([^\n]*) \]\n)");
    std::smatch choices;
    if (!std::regex_search(synopsis, choices, option))
        return {};
    // The spaces belong to the separator, so the choices come out bare and can be compared with
    // the table's names as they are.
    return splitOn(normalized(choices[1]), " | ");
}

// The comparison covers order and repeats as well as the names. A missing command or option gives
// an empty list and so shows up as a difference from the table.
TEST(StandardDocuments, ManualPageSynopsisOffersTheTablesNames)
{
    const std::string page = fileText(kManualPage);
    for (const char *command : {"timing", "add"})
        EXPECT_EQ(synopsisChoices(page, command), DisplayTiming::standardNames()) << command;
}

TEST(StandardDocuments, ManualPageSaysWhoComputesEachStandard)
{
    const std::string page = fileText(kManualPage);
    // For names a, b and c the sentence sought is "For a, b and c the driver computes", so a
    // standard that changes sides in the table fails here until the page is reworded.
    const std::string byDriver = "For " + proseList(namesComputedBy(true)) + " the driver computes";
    for (const char *command : {"timing", "add"}) {
        const std::string entry = renderedTroff(manualPageEntry(page, command));
        ASSERT_FALSE(entry.empty()) << "no entry for " << command << " in " << kManualPage;
        EXPECT_NE(entry.find(byDriver), std::string::npos) << command << ": " << entry;
    }
    // Only the entry for add is held to the next two phrases: which standards are computed here,
    // and which is used when none is given.
    const std::string add = renderedTroff(manualPageEntry(page, "add"));
    EXPECT_NE(add.find(proseList(namesComputedBy(false)) + " are computed here"), std::string::npos) << add;
    EXPECT_NE(add.find("(" + defaultLabel() + " when none is given)"), std::string::npos) << add;
}

/* The "- `name` text" lines after the README's "Timing standards". */
std::vector<std::pair<std::string, std::string>> readmeStandards(const std::string &readme)
{
    // A vector of pairs and not a map, so that the README's order and any name listed twice reach
    // the comparison with the table.
    std::vector<std::pair<std::string, std::string>> standards;
    const std::size_t start = readme.find("\nTiming standards");
    if (start == std::string::npos)
        return standards;
    // Looks for the blank line from the first item on, so that one between the heading and the
    // list does not end the section early.
    const std::size_t end = readme.find("\n\n", readme.find("\n- ", start));
    const std::string section = readme.substr(start, end - start);
    const std::regex line(R"(\n- `([^`]+)` ([^\n]*))");
    for (std::sregex_iterator it(section.begin(), section.end(), line), last; it != last; ++it)
        standards.emplace_back((*it)[1], (*it)[2]);
    return standards;
}

TEST(StandardDocuments, ReadmeListsTheTablesStandards)
{
    const std::string readme = fileText(kReadme);
    const std::vector<std::pair<std::string, std::string>> listed = readmeStandards(readme);
    std::vector<std::string> names;
    for (const auto &[name, text] : listed)
        names.push_back(name);
    // Fatal on purpose: the loop below dereferences what findStandard returns for each listed
    // name, and this makes sure that all of them are names of the table.
    ASSERT_EQ(names, DisplayTiming::standardNames()) << "the list after \"Timing standards\" in " << kReadme;
    for (const auto &[name, text] : listed) {
        const StandardRow &row = *DisplayTiming::findStandard(name);
        const std::string who = row.computedByDriver() ? "; the driver computes it."
                                                       : "; computed here, added as a detailed override.";
        // Compares the end of the text. The min keeps the subtraction from wrapping when the text
        // is shorter than the ending: with 10 characters against the 25 of "; the driver computes
        // it." the start is 10 - 10 = 0, and the whole text is compared and found different.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), who.size())), who) << name;
        // Holds both ways: a standard with the flag has to mention the option, and one without it
        // must not.
        EXPECT_EQ(text.find("`--video-optimized`") != std::string::npos, row.videoOptimized) << name;
    }
    // Only the first 200 characters from the heading are searched, so the same words elsewhere in
    // the README do not count.
    const std::string heading = readme.substr(readme.find("\nTiming standards"), 200);
    EXPECT_NE(heading.find("(" + defaultLabel() + " when none is given)"), std::string::npos) << heading;
}

TEST(StandardDocuments, ReadmeSaysWhichStandardsTheDriverComputes)
{
    const std::string readme = normalized(fileText(kReadme));
    // The README sets each name in backquotes, hence the mark: "for `a`, `b` and `c`, whose timing
    // the driver computes".
    const std::string byDriver = "for " + proseList(namesComputedBy(true), "`") + ", whose timing the driver computes";
    EXPECT_NE(readme.find(byDriver), std::string::npos) << byDriver;
}

TEST(StandardDocuments, JsonPageNamesTheKeysAnOverrideIsKeptWith)
{
    const std::string page = fileText(kJsonPage);
    const std::size_t row = page.find("| `standard` |");
    ASSERT_NE(row, std::string::npos) << "no standard member in " << kJsonPage;
    // The rest of the one table row. On a last line without a line break the length is cut at the
    // end of the page.
    const std::string line = page.substr(row, page.find('\n', row) - row);
    std::vector<std::string> keys;
    // Takes what stands in double quotes inside backquotes, such as `"a"`; code words in the row
    // without the inner quotes are passed over.
    const std::regex key("`\"([^\"`]+)\"`");
    for (std::sregex_iterator it(line.begin(), line.end(), key), last; it != last; ++it)
        keys.push_back((*it)[1]);
    // The order in the row counts too, as both sides are lists.
    EXPECT_EQ(keys, DisplayTiming::overrideKeys()) << line;
}

} // namespace
