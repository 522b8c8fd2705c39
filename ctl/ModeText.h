/* SPDX-License-Identifier: MIT */
/*
 * A mode as the operator types it, WxH@R (1920x1080@60), and the ranges
 * drellikctl accepts for a mode and a detailed timing: those of the
 * dialog's input fields, so that both front ends take the same values.
 */
#ifndef DRELLIK_CTL_MODETEXT_H
#define DRELLIK_CTL_MODETEXT_H

#include <cstdint>
#include <string>

struct ModeText {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

constexpr int32_t kMaxResolution = 3840;
constexpr int32_t kMaxRefreshRate = 120;
constexpr int32_t kMaxTimingValue = 10000;
constexpr int32_t kMaxPixelClockKHz = 1000000;

/* True for WxH@R with decimal numbers in range, an optional " Hz" after
 * R (so that a mode can be copied from the list). */
bool parseModeText(const std::string &text, ModeText &mode);

std::string modeText(int32_t width, int32_t height, int32_t refreshRate);

#endif
