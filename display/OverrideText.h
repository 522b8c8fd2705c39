/* SPDX-License-Identifier: MIT */
/*
 * The text an override is listed by, "1920x1080@60 Hz", and the reading
 * of its width, height and refresh rate back from it. The manager writes
 * the text; the video mode panel reads it back when the operator removes
 * or applies the override. Plain C++, so that both sides, the tests and
 * the fuzzer share the one pair.
 */
#ifndef DRELLIK_OVERRIDETEXT_H
#define DRELLIK_OVERRIDETEXT_H

#include <cstdint>
#include <string>

/* Width, height and refresh rate as read back from an override text. */
struct OverrideMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

std::string formatOverrideText(int32_t width, int32_t height, int32_t refreshRate);

/* The width is what stands before the first "x", the height what follows
 * it up to the next "x" or "@", the refresh rate what follows the first
 * "@" up to the next "@" or blank. Each reads as a decimal number in the
 * signed 32-bit range, with an optional sign and surrounding white space,
 * and ends at a NUL; anything else reads as 0. */
OverrideMode parseOverrideText(const std::string &text);

#endif
