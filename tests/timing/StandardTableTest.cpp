/* SPDX-License-Identifier: MIT */
/*
 * The standards' table read the ways its users read it: every word names
 * one standard, every driver's code one standard.
 */
#include "timing/StandardTable.h"

#include "DriverTimingStandard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using DisplayTiming::StandardRow;

namespace {

TEST(StandardTable, EveryWordNamesOneStandard)
{
    std::map<std::string, const StandardRow *> named;
    for (const StandardRow &row : DisplayTiming::standardRows()) {
        EXPECT_EQ(&DisplayTiming::standardRow(row.standard), &row) << row.name;
        EXPECT_TRUE(named.emplace(row.name, &row).second) << row.name << " names two standards";
        for (const char *alias : row.aliases) {
            if (alias) {
                EXPECT_TRUE(named.emplace(alias, &row).second) << alias << " names two standards";
            }
        }
    }
    for (const auto &[word, row] : named)
        EXPECT_EQ(DisplayTiming::findStandard(word), row) << word;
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
    for (const StandardRow &row : DisplayTiming::standardRows()) {
        EXPECT_EQ(DisplayTiming::driverCode(row.standard), row.driverCode) << row.name;
        if (row.computedByDriver()) {
            EXPECT_EQ(DisplayTiming::standardOfDriverCode(row.driverCode), &row) << row.name;
        }
    }
    EXPECT_EQ(DisplayTiming::standardOfDriverCode(StandardDetailed), nullptr);
    EXPECT_EQ(DisplayTiming::standardOfDriverCode(0), nullptr);
}

} // namespace
