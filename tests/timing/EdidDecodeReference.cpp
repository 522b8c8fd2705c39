/* SPDX-License-Identifier: MIT */
#include "EdidDecodeReference.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#endif

namespace {

#ifdef _WIN32

/* Under Wine a Windows program cannot read a host program's output, so
 * the build runs edid-decode on the host first
 * (tests/vrelsim/make-edid-references.sh) and leaves each output in a file
 * named for its arguments: every character but a letter or a digit
 * becomes '_'. */
const char *const kMissingReference = "edid-decode's output was not made on the host";

bool referenceAvailable()
{
    std::error_code error;
    return std::filesystem::is_directory(TIMING_REFERENCE_DIR, error);
}

std::string referenceFileName(const std::string &arguments)
{
    // The cast matters: isalnum() is undefined for the negative values a plain char may hold.
    std::string name = arguments;
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name + ".txt";
}

#else

const char *const kMissingReference = "edid-decode is not installed";

// Says only whether the build gave a program name; nothing is run here.
bool referenceAvailable()
{
    return std::string(TIMING_EDID_DECODE).size() > 0;
}

#endif

} // namespace

// Returns the raw text for parseEdidDecode(). When there is no output the string is empty and
// parsing it leaves found false, which expectSameTiming() turns into a failure.
std::string runEdidDecode(const std::string &arguments)
{
#ifdef _WIN32
    const std::string path = std::string(TIMING_REFERENCE_DIR) + "/" + referenceFileName(arguments);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // Marks the running test as failed but lets it go on with an empty output.
        ADD_FAILURE() << "no edid-decode output for \"" << arguments << "\": " << path << " is missing";
        return std::string();
    }
    std::ostringstream output;
    output << file.rdbuf();
    return output.str();
#else
    std::string output;
    const std::string command = std::string(TIMING_EDID_DECODE) + " " + arguments + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.append(buffer, count);
    return output;
#endif
}

// Takes the first size and the first clock, and collects the labelled numbers in a map. Labels are
// matched by their first letter, H or V, so a new one needs no change here.
ReferenceTiming parseEdidDecode(const std::string &output)
{
    ReferenceTiming timing;
    std::istringstream words(output);
    std::string word;
    std::string previous;
    while (words >> word) {
        static const std::regex kMode("([1-9][0-9]*)x([1-9][0-9]*)(i?)");
        std::smatch mode;
        if (!timing.found && std::regex_match(word, mode, kMode)) {
            timing.found = true;
            timing.width = std::stoi(mode[1]);
            timing.height = std::stoi(mode[2]);
            timing.interlaced = mode[3] == "i";
        } else if (word == "MHz" && timing.clockHz == 0) {
            // Rounded because a decimal such as 148.35 has no exact binary form, and the product
            // could otherwise be cut to 1 Hz too low.
            timing.clockHz = uint64_t(std::llround(std::stod(previous) * 1e6));
        } else if (previous == "Hpol" || previous == "Vpol") {
            // Polarity is a letter rather than a number, so it needs its own branch ahead of the
            // digit test. Here the last one printed wins, while the numbers below keep the first.
            timing.values[previous] = word == "P" ? 1 : 0;
        } else if (!previous.empty() && (previous[0] == 'H' || previous[0] == 'V')
                   && std::isdigit(static_cast<unsigned char>(word[0]))) {
            timing.values.emplace(previous, std::stoi(word));
        }
        // Has to come last: the branches above still need the word before this one.
        previous = word;
    }
    return timing;
}

// Rebuilds positions and totals from the reference's porches, since our timing stores sync starts
// and totals. With a width of 1920 and porches and sync of 88, 44 and 148, it expects a sync start
// of 2008 and a total of 2200.
void expectSameTiming(const DisplayTiming::Timing &ours, const ReferenceTiming &reference)
{
    using DisplayTiming::SyncPolarity;
    // Ends this function alone, so that a missing reference gives one message instead of a
    // mismatch for each field; the calling test continues.
    ASSERT_TRUE(reference.found) << "edid-decode printed no timing";
    // A label that was not printed counts as 0, which also makes a missing polarity negative.
    const auto value = [&](const char *key) {
        const auto it = reference.values.find(key);
        return it == reference.values.end() ? 0 : it->second;
    };
    const auto polarity = [&](const char *key) {
        return value(key) == 1 ? SyncPolarity::Positive : SyncPolarity::Negative;
    };
    EXPECT_EQ(ours.hDisplay, reference.width);
    EXPECT_EQ(ours.hSyncStart, reference.width + value("Hfront"));
    EXPECT_EQ(ours.hSyncWidth, value("Hsync"));
    EXPECT_EQ(ours.hTotal, reference.width + value("Hfront") + value("Hsync") + value("Hback"));
    EXPECT_EQ(ours.vDisplay, reference.height);
    EXPECT_EQ(ours.vSyncStart, reference.height + value("Vfront"));
    EXPECT_EQ(ours.vSyncWidth, value("Vsync"));
    EXPECT_EQ(ours.vTotal, reference.height + value("Vfront") + value("Vsync") + value("Vback"));
    EXPECT_EQ(ours.hSyncPolarity, polarity("Hpol"));
    EXPECT_EQ(ours.vSyncPolarity, polarity("Vpol"));
    // Compared to the exact hertz, without a tolerance, so our clock must match at the precision
    // edid-decode prints.
    EXPECT_EQ(ours.pixelClockHz, reference.clockHz);
    EXPECT_EQ(ours.interlaced, reference.interlaced);
}

// Decides before each test whether there is a reference to compare with. Only the exact value "1"
// turns the skip into a failure; unset or anything else skips.
void EdidDecodeTest::SetUp()
{
    if (referenceAvailable())
        return;
    const char *required = std::getenv("DRELLIK_REQUIRE_TOOLS");
    if (required && std::string(required) == "1")
        FAIL() << kMissingReference << ", and DRELLIK_REQUIRE_TOOLS=1 requires it";
    GTEST_SKIP() << kMissingReference;
}
