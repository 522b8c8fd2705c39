/* SPDX-License-Identifier: MIT */
/*
 * The rules a mode is held to a monitor's range by, as the manual page and
 * the README give them: each of the code's rules in its words, so that
 * neither document tells of a rule the check no longer keeps (a range
 * widened to the monitor's own timings) or leaves one out.
 */
#include "DocumentText.h"
#include "MonitorLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Document {
    const char *name;
    const char *path;
    bool troff;
};

const Document kDocuments[] = {
    {"ManualPage", DRELLIK_SOURCE_DIR "/packaging/drellikctl.1.in", true},
    {"Readme", DRELLIK_SOURCE_DIR "/README.md", false},
};

class MonitorRulesDocuments : public testing::TestWithParam<Document> {};

TEST_P(MonitorRulesDocuments, GiveEveryRuleInTheChecksWords)
{
    const std::string source = fileText(GetParam().path);
    ASSERT_FALSE(source.empty()) << GetParam().path;
    const std::string text = GetParam().troff ? renderedTroff(source) : normalized(source);
    for (const char *rule : MonitorLimits::kHoldingRules)
        EXPECT_NE(text.find(normalized(rule)), std::string::npos) << rule;
    EXPECT_EQ(text.find("widened to take"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Documents, MonitorRulesDocuments, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<Document> &info) { return std::string(info.param.name); });

} // namespace
