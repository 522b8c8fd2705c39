/* SPDX-License-Identifier: MIT */
/*
 * The standards' table read the ways its users read it: every word names
 * one standard, every driver's code one standard or record code and back,
 * and the words an override is kept with.
 */
#include "timing/StandardTable.h"
#include "timing/DriverCodeNames.h"

#include "DriverTimingStandard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using DisplayTiming::StandardRow;

namespace {

// Collects every name and alias with its row's address, then looks each word up again. Comparing
// addresses, not contents, proves that both lookups hand back the table's own row. A failed
// emplace means the word was already taken, be it as a name or an alias.
TEST(StandardTable, EveryWordNamesOneStandard)
{
    std::map<std::string, const StandardRow *> named;
    for (const StandardRow &row : DisplayTiming::standardRows()) {
        EXPECT_EQ(&DisplayTiming::standardRow(row.standard), &row) << row.name;
        EXPECT_TRUE(named.emplace(row.name, &row).second) << row.name << " names two standards";
        for (const char *alias : row.aliases) {
            // Alias slots may be null, and those hold no word.
            if (alias) {
                EXPECT_TRUE(named.emplace(alias, &row).second) << alias << " names two standards";
            }
        }
    }
    for (const auto &[word, row] : named)
        EXPECT_EQ(DisplayTiming::findStandard(word), row) << word;
    // The loop above tries only words taken from the rows; equal sizes also catch a word list that
    // is longer or shorter than the table.
    EXPECT_EQ(DisplayTiming::standardWords().size(), named.size());
    EXPECT_EQ(DisplayTiming::findStandard("CVT"), nullptr) << "the command line folds the case, not the table";
}

TEST(StandardTable, EveryStandardIsComputedBySomeone)
{
    for (const StandardRow &row : DisplayTiming::standardRows())
        EXPECT_TRUE(row.computedHere() || row.computedByDriver()) << row.name;
}

TEST(StandardTable, DriverCodesReadBack)
{
    std::map<int32_t, std::string> keys;
    for (const StandardRow &row : DisplayTiming::standardRows()) {
        // Checked before the skip, so it holds for rows the driver doesn't compute too; only the
        // way back from code to row is limited to the driver's own.
        EXPECT_EQ(DisplayTiming::driverCode(row.standard), row.driverCode) << row.name;
        if (!row.computedByDriver())
            continue;
        // Two driver rows sharing a code would fail here, as the lookup can return just one of
        // them.
        EXPECT_EQ(DisplayTiming::standardOfDriverCode(row.driverCode), &row) << row.name;
        keys[row.driverCode] = row.name;
    }
    // These two codes have no row in the table, so they are added by hand to go through the same
    // round trip.
    keys[StandardDetailed] = "detailed";
    keys[StandardRemove] = "remove";
    for (const auto &[code, key] : keys) {
        EXPECT_EQ(DisplayTiming::timingStandardKey(code), key);
        EXPECT_EQ(DisplayTiming::timingStandardFromKey(key), code) << key;
    }
    // An unknown code gives empty text, an unknown key gives 0.
    EXPECT_EQ(DisplayTiming::timingStandardKey(3), "");
    EXPECT_EQ(DisplayTiming::timingStandardLabel(3), "");
    EXPECT_EQ(DisplayTiming::timingStandardFromKey("cvt-rb2"), 0) << "the driver has no code for it";
}

TEST(StandardTable, OverridesAreKeptByTheDriversStandardsAndDetailed)
{
    int32_t code = 0;
    for (const std::string &key : DisplayTiming::overrideKeys()) {
        ASSERT_TRUE(DisplayTiming::overrideCodeFromKey(key, code)) << key;
        EXPECT_EQ(DisplayTiming::timingStandardKey(code), key);
    }
    // The loop left the last key's code here; starting from 0 shows that a refused key doesn't
    // write to it. "remove" has a driver code, as checked above, yet can't be kept as an override.
    code = 0;
    EXPECT_FALSE(DisplayTiming::overrideCodeFromKey("remove", code));
    EXPECT_FALSE(DisplayTiming::overrideCodeFromKey("cvt-rb", code));
    EXPECT_FALSE(DisplayTiming::overrideCodeFromKey("", code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(DisplayTiming::overrideKeysText(), R"("cvt", "gtf", "dmt" or "detailed")");
}

} // namespace
