/* SPDX-License-Identifier: MIT */
/*
 * Every name the simulated driver shows by default or in a test fixture
 * is made of the project's own invented words, so that no real product,
 * maker or monitor slips in. Checked against an allow-list: a list of
 * forbidden names would itself have to name them.
 */
#include "SimBuiltInTopology.h"
#include "SimTopology.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

const std::set<std::string> kInventedWords = {"Tarnix", "Quen", "Workstation", "Adapter", "Orvane"};

/* Model codes such as VX2710: letters and digits, no maker in them. */
const std::regex kModelCode("[A-Z]{1,3}[0-9]{2,5}");

void expectInventedName(const std::string &name, const std::string &where)
{
    std::istringstream words(name);
    std::string word;
    while (words >> word) {
        EXPECT_TRUE(kInventedWords.count(word) || std::regex_match(word, kModelCode))
            << where << ": \"" << word << "\" in \"" << name << "\" is not one of the project's invented words";
    }
}

void expectInventedNames(const SimTopology &topology, const std::string &where)
{
    for (const SimAdapter &adapter : topology.adapters) {
        expectInventedName(adapter.name, where);
        for (const SimDisplay &display : adapter.displays)
            expectInventedName(display.monitorName, where);
    }
}

} // namespace

TEST(InventedNames, BuiltInTopology)
{
    expectInventedNames(defaultTopology(), "built-in topology");
}

TEST(InventedNames, FixturesAndExamples)
{
    int checked = 0;
    for (const char *directory : {VRELSIM_FIXTURE_DIR, VRELSIM_EXAMPLE_DIR}) {
        for (const auto &entry : std::filesystem::directory_iterator(directory)) {
            if (entry.path().extension() != ".json")
                continue;
            std::ifstream file(entry.path());
            std::ostringstream text;
            text << file.rdbuf();
            SimTopology topology;
            std::string error;
            ASSERT_TRUE(parseTopology(text.str(), topology, error)) << entry.path() << ": " << error;
            expectInventedNames(topology, entry.path().filename().string());
            ++checked;
        }
    }
    EXPECT_GE(checked, 3);
}
