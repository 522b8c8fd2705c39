/* SPDX-License-Identifier: MIT */
#include "ModeText.h"

#include "InputRanges.h"

#include <cctype>
#include <cstdio>

namespace {

// Parses mode texts such as 1920x1080@60 and writes them back. splitModeText finds the separators,
// then readPart checks width, height and a whole rate, while readRatePart takes decimals and
// fractions as exact ratios. The parsers fill a local mode and copy it out only when every part is
// good, so a failure sets error and leaves the caller's mode alone. driverModeProblem applies the
// driver's narrower check to a mode already parsed.
const char kModeForm[] = "a mode is WxH@R, for example 1920x1080@60";
const char kRatedModeForm[] =
    "a mode is WxH@R, for example 1920x1080@60, 1920x1080@59.94 or 3840x2160@24000/1001";

// Sets rateEnd only when the text ends in Hz. In "1920x1080@60 Hz" the h is at 13 and the space at
// 12, so rateEnd is 12 and the rate reads "60".
bool endsWithHz(const std::string &text, std::size_t &rateEnd)
{
    if (text.size() < 2)
        return false;
    const std::size_t at = text.size() - 2;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    if (std::tolower(static_cast<unsigned char>(text[at])) != 'h'
        || std::tolower(static_cast<unsigned char>(text[at + 1])) != 'z')
        return false;
    rateEnd = (at > 0 && text[at - 1] == ' ') ? at - 1 : at;
    return true;
}

/* One part of the mode: digits only, in the range with zero left out. */
bool readPart(const std::string &text, const std::string &part, const char *what, InputRange range, int32_t &value,
              std::string &error)
{
    const std::string quoted = "\"" + text + "\": ";
    if (part.empty()) {
        error = quoted + "the " + what + " is missing; " + kModeForm;
        return false;
    }
    // At most nine digits, so the largest value, 999999999, fits int32_t and stol cannot overflow.
    // A sign, space or point is refused here too.
    if (part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) {
        error = quoted + "the " + what + " \"" + part + "\" is not a whole number; " + kModeForm;
        return false;
    }
    // Written before the range checks, so value may hold a refused number when this returns false.
    value = int32_t(std::stol(part));
    if (value < 1) {
        error = quoted + "the " + what + " " + part + " is less than 1";
        return false;
    }
    if (!range.contains(value)) {
        error = quoted + "the " + what + " " + part + " " + range.outsideText(value);
        return false;
    }
    return true;
}

// Returns an empty string when the value is in range, which driverModeProblem takes as no problem.
std::string partProblem(const char *what, int32_t value, const InputRange &range)
{
    if (range.contains(value))
        return std::string();
    return std::string("the ") + what + " " + std::to_string(value) + " " + range.outsideText(value);
}

/* A rate with a point or a slash: as exact as written, within the
 * record's rates, from 1 Hz as a whole rate is. */
bool readRatePart(const std::string &text, const std::string &part, DisplayTiming::FrameRate &rate,
                  std::string &error)
{
    const std::string quoted = "\"" + text + "\": the refresh rate ";
    DisplayTiming::FrameRate read;
    if (!DisplayTiming::readFrameRate(part, read)) {
        error = quoted + "\"" + part + "\" is not a whole number, a decimal or a fraction; " + kRatedModeForm;
        return false;
    }
    // Compared as integers, so nothing is rounded: 24000/1001 passes because 24000 is at least
    // 1001, while 1/2 is refused.
    if (read.numerator < read.denominator) {
        error = quoted + part + " is less than 1";
        return false;
    }
    // Held in 64 bits so that the product with the denominator below is not computed in 32.
    const int64_t most = kRecordRateRange.maximum;
    if (read.numerator > most * read.denominator) {
        // outsideText is given a whole number, so the first one above the maximum stands in for
        // the fractional rate.
        error = quoted + part + " " + kRecordRateRange.outsideText(kRecordRateRange.maximum + 1);
        return false;
    }
    rate = read;
    return true;
}

/* Where the rate's text ends and the @ is: false, with error, for a text
 * that is not WxH@R in form. */
bool splitModeText(const std::string &text, std::size_t &cross, std::size_t &at, std::size_t &rateEnd,
                   std::string &error)
{
    at = text.find('@');
    if (at == std::string::npos) {
        error = "\"" + text + "\": no \"@\" before the refresh rate; " + kModeForm;
        return false;
    }
    cross = text.find_first_of("xX");
    // An x found only after the @ does not separate width from height, so it counts as missing.
    if (cross == std::string::npos || cross > at) {
        error = "\"" + text + "\": no \"x\" between width and height; " + kModeForm;
        return false;
    }
    // The end of the text is the default, since endsWithHz leaves rateEnd alone when there is no
    // Hz.
    rateEnd = text.size();
    endsWithHz(text, rateEnd);
    if (rateEnd < at + 1)
        rateEnd = at + 1;
    return true;
}

} // namespace

bool parseModeText(const std::string &text, ModeText &mode, std::string &error)
{
    std::size_t cross = 0, at = 0, rateEnd = 0;
    if (!splitModeText(text, cross, at, rateEnd, error))
        return false;
    ModeText read;
    // The checks stop at the first bad part, so error names the leftmost one.
    if (!readPart(text, text.substr(0, cross), "width", kRecordFieldRange, read.width, error)
        || !readPart(text, text.substr(cross + 1, at - cross - 1), "height", kRecordFieldRange, read.height, error)
        || !readPart(text, text.substr(at + 1, rateEnd - at - 1), "refresh rate", kRecordRateRange, read.refreshRate,
                     error))
        return false;
    mode = read;
    return true;
}

bool parseRatedModeText(const std::string &text, RatedModeText &mode, std::string &error)
{
    std::size_t cross = 0, at = 0, rateEnd = 0;
    if (!splitModeText(text, cross, at, rateEnd, error))
        return false;
    // An empty rate also counts as digits only below, so parseModeText reports it as missing.
    const std::string rate = text.substr(at + 1, rateEnd - at - 1);
    // Digits are read, and refused, as every verb reads a whole rate.
    if (rate.find_first_not_of("0123456789") == std::string::npos) {
        ModeText whole;
        if (!parseModeText(text, whole, error))
            return false;
        // A whole rate becomes a ratio over 1, so 60 is stored as 60/1.
        mode = RatedModeText{whole.width, whole.height, DisplayTiming::frameRate(whole.refreshRate, 1)};
        return true;
    }
    RatedModeText read;
    if (!readPart(text, text.substr(0, cross), "width", kRecordFieldRange, read.width, error)
        || !readPart(text, text.substr(cross + 1, at - cross - 1), "height", kRecordFieldRange, read.height, error)
        || !readRatePart(text, rate, read.rate, error))
        return false;
    mode = read;
    return true;
}

bool wholeRateMode(const RatedModeText &rated, ModeText &mode)
{
    if (!rated.rate.whole())
        return false;
    // The numerator alone is the rate here, so 60/1 gives 60; 24000/1001 has already been turned
    // away.
    mode = ModeText{rated.width, rated.height, int32_t(rated.rate.numerator)};
    return true;
}

std::string driverModeProblem(const ModeText &mode)
{
    // Width, height and rate are tried in that order, and only the first problem is reported.
    std::string problem = partProblem("width", mode.width, kDriverSizeRange);
    if (problem.empty())
        problem = partProblem("height", mode.height, kDriverSizeRange);
    if (problem.empty())
        problem = partProblem("refresh rate", mode.refreshRate, kDriverRateRange);
    if (problem.empty())
        return problem;
    return modeText(mode.width, mode.height, mode.refreshRate) + ": " + problem;
}

std::string modeText(int32_t width, int32_t height, int32_t refreshRate)
{
    // Three 32-bit numbers take at most 11 characters each; with the two separators and the
    // terminator that is 36, so 48 is enough.
    char text[48];
    std::snprintf(text, sizeof text, "%dx%d@%d", int(width), int(height), int(refreshRate));
    return text;
}

std::string modeText(const RatedModeText &mode)
{
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "@"
        + DisplayTiming::frameRateText(mode.rate);
}
