/* SPDX-License-Identifier: MIT */
/*
 * Reading an override's width, height and refresh rate back from its text,
 * the reading the video mode panel does for Remove and Apply, on arbitrary
 * texts and on every text the manager can write.
 *
 * The input's first byte chooses the text: the manager's text of three
 * 32-bit numbers from the input, which must read back as exactly those
 * numbers, or the rest of the input as the text itself, whose reading must
 * in turn survive being written and read again unchanged.
 */
#include "OverrideText.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void expect(bool promise)
{
    if (!promise)
        __builtin_trap();
}

bool sameMode(const OverrideMode &a, const OverrideMode &b)
{
    return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate;
}

int32_t int32At(const uint8_t *bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return int32_t(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool managerText = (data[0] & 1) == 0;
    ++data;
    --size;

    if (managerText) {
        if (size < 12)
            return 0;
        OverrideMode written;
        written.width = int32At(data);
        written.height = int32At(data + 4);
        written.refreshRate = int32At(data + 8);
        const std::string text = formatOverrideText(written.width, written.height, written.refreshRate);
        expect(sameMode(parseOverrideText(text), written));
        return 0;
    }

    const OverrideMode read = parseOverrideText(std::string(reinterpret_cast<const char *>(data), size));
    expect(sameMode(parseOverrideText(formatOverrideText(read.width, read.height, read.refreshRate)), read));
    return 0;
}
