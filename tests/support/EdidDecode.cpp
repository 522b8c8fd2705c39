/* SPDX-License-Identifier: MIT */
#include "EdidDecode.h"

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

/* make-edid-references.sh leaves each output in a file named for its
 * arguments: every character but a letter or a digit becomes '_'. */
const char *const kMissingReference = "edid-decode's output was not made on the host";

// Looks for the directory only; a single output missing from it is reported by runEdidDecode().
bool referenceAvailable()
{
    std::error_code error;
    return std::filesystem::is_directory(EDID_DECODE_OUTPUT_DIR, error);
}

// "--cvt w=1920,h=1080,fps=60" becomes "__cvt_w_1920_h_1080_fps_60.txt". The script must name its
// files the same way, and arguments that differ only in punctuation share one file.
std::string referenceFileName(const std::string &arguments)
{
    std::string name = arguments;
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name + ".txt";
}

#else

const char *const kMissingReference = "edid-decode is not installed";

bool referenceAvailable()
{
    return std::string(EDID_DECODE_PROGRAM).size() > 0;
}

#endif

} // namespace

std::string runEdidDecode(const std::string &arguments)
{
#ifdef _WIN32
    const std::string path = std::string(EDID_DECODE_OUTPUT_DIR) + "/" + referenceFileName(arguments);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "no edid-decode output for \"" << arguments << "\": " << path << " is missing";
        return std::string();
    }
    std::ostringstream output;
    output << file.rdbuf();
    return output.str();
#else
    std::string output;
    const std::string command = std::string(EDID_DECODE_PROGRAM) + " " + arguments + " 2>/dev/null";
    // pclose as the deleter closes the pipe on every return; the program's exit status is not
    // looked at, so a failed run shows only as text without a timing.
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

// Reads word by word and remembers the one before, because units follow their number ("148.5 MHz")
// while labels precede theirs ("Hfront 88").
ReferenceTiming parseEdidDecode(const std::string &output)
{
    ReferenceTiming timing;
    std::istringstream words(output);
    std::string word;
    std::string previous;
    while (words >> word) {
        // The whole word must match and neither number may start with 0, so a code such as "0x52"
        // is not taken for a size.
        static const std::regex kMode("([1-9][0-9]*)x([1-9][0-9]*)(i?)");
        std::smatch mode;
        if (!timing.found && std::regex_match(word, mode, kMode)) {
            timing.found = true;
            timing.width = std::stoi(mode[1]);
            timing.height = std::stoi(mode[2]);
            timing.interlaced = mode[3] == "i";
        } else if (word == "MHz" && timing.clockHz == 0) {
            timing.clockHz = uint64_t(std::llround(std::stod(previous) * 1e6));
        } else if (word == "Hz" && timing.rateHz == 0.0) {
            // The first rate only; "kHz" is a different word and does not match.
            timing.rateHz = std::stod(previous);
        } else if (word == "+0.5") {
            timing.halfLine = true;
        } else if (previous == "Hpol" || previous == "Vpol") {
            timing.values[previous] = word == "P" ? 1 : 0;
        } else if (!previous.empty() && (previous[0] == 'H' || previous[0] == 'V')
                   && std::isdigit(static_cast<unsigned char>(word[0]))) {
            // emplace keeps the first value for a label, so when a second field repeats "Vback"
            // with another number, the first field's stands.
            timing.values.emplace(previous, std::stoi(word));
        }
        previous = word;
    }
    return timing;
}

void EdidDecodeTest::SetUp()
{
    // A failure or skip raised here keeps the test's body from running.
    if (referenceAvailable())
        return;
    const char *required = std::getenv("DRELLIK_REQUIRE_TOOLS");
    if (required && std::string(required) == "1")
        FAIL() << kMissingReference << ", and DRELLIK_REQUIRE_TOOLS=1 requires it";
    GTEST_SKIP() << kMissingReference;
}
