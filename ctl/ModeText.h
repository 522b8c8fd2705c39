/* SPDX-License-Identifier: MIT */
/*
 * A mode as the operator types it, WxH@R (1920x1080@60), read within
 * what any override record holds (InputRanges.h) less zero, which no
 * display runs: a typo is refused with the text echoed and the part that
 * is wrong named, rather than passed on to the driver. A mode for the
 * driver to compute is checked against what the driver takes besides.
 */
#ifndef DRELLIK_CTL_MODETEXT_H
#define DRELLIK_CTL_MODETEXT_H

#include "timing/FrameRate.h"

#include <cstdint>
#include <string>

struct ModeText {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

/* A mode to be timed by a standard: its rate may be a decimal or a
 * fraction (59.94, 24000/1001), kept exact. */
struct RatedModeText {
    int32_t width = 0;
    int32_t height = 0;
    DisplayTiming::FrameRate rate;
};

/* True for WxH@R with decimal numbers in range; "X" for "x" and a "Hz"
 * after R (with or without a space, in any case) are accepted, so that a
 * mode can be copied from the list. Otherwise error says what is wrong,
 * quoting the text. */
bool parseModeText(const std::string &text, ModeText &mode, std::string &error);

/* As parseModeText, and R may also be a decimal or a fraction; R of
 * digits only is read, and refused, as parseModeText reads it. */
bool parseRatedModeText(const std::string &text, RatedModeText &mode, std::string &error);

/* The mode with its whole rate, as the driver takes one; false when the
 * rate is not whole. */
bool wholeRateMode(const RatedModeText &rated, ModeText &mode);

/* Empty when the driver takes the mode for a timing it computes itself;
 * otherwise the mode and which of its parts is more than it takes. */
std::string driverModeProblem(const ModeText &mode);

std::string modeText(int32_t width, int32_t height, int32_t refreshRate);
/* "1920x1080@60", "1920x1080@59.94", "3840x2160@24000/1001". */
std::string modeText(const RatedModeText &mode);

#endif
