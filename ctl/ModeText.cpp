/* SPDX-License-Identifier: MIT */
#include "ModeText.h"

#include <cstdio>
#include <regex>

bool parseModeText(const std::string &text, ModeText &mode)
{
    static const std::regex pattern("([0-9]{1,5})x([0-9]{1,5})@([0-9]{1,4})( Hz)?");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return false;
    mode.width = std::stoi(match[1].str());
    mode.height = std::stoi(match[2].str());
    mode.refreshRate = std::stoi(match[3].str());
    return mode.width <= kMaxResolution && mode.height <= kMaxResolution && mode.refreshRate <= kMaxRefreshRate;
}

std::string modeText(int32_t width, int32_t height, int32_t refreshRate)
{
    char text[48];
    std::snprintf(text, sizeof text, "%dx%d@%d", int(width), int(height), int(refreshRate));
    return text;
}
