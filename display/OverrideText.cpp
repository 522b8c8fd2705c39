/* SPDX-License-Identifier: MIT */
#include "OverrideText.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

/* The field-th part of text between separators (0 is the part before the
 * first), empty when there are not that many. */
std::string_view part(std::string_view text, char separator, int field)
{
    for (; field > 0; --field) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos)
            return std::string_view();
        text.remove_prefix(at + 1);
    }
    return text.substr(0, text.find(separator));
}

std::string_view trimmed(std::string_view text)
{
    constexpr const char *kWhiteSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return std::string_view();
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

/* The panel read these parts with the toolkit's number conversion, which
 * stops at a NUL and takes a leading "+" but no sign after it. */
int32_t numberOrZero(std::string_view text)
{
    text = trimmed(text.substr(0, text.find('\0')));
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-')
            return 0;
    }
    int32_t value = 0;
    const char *end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value, 10);
    return result.ec == std::errc() && result.ptr == end ? value : 0;
}

} // namespace

std::string formatOverrideText(int32_t width, int32_t height, int32_t refreshRate)
{
    char text[48];
    std::snprintf(text, sizeof text, "%dx%d@%d Hz", int(width), int(height), int(refreshRate));
    return text;
}

OverrideMode parseOverrideText(const std::string &text)
{
    OverrideMode mode;
    mode.width = numberOrZero(part(text, 'x', 0));
    mode.height = numberOrZero(part(part(text, 'x', 1), '@', 0));
    mode.refreshRate = numberOrZero(part(part(text, '@', 1), ' ', 0));
    return mode;
}
