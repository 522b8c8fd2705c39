/* SPDX-License-Identifier: MIT */
/*
 * EDID bytes for the simulator's topologies, and the hex texts a topology
 * gives them in. The simulator serves bytes and reads none of them, so
 * these are not valid EDIDs beyond their header: every byte differs from
 * its neighbours and every block from the others, so that a byte or a
 * block lost, doubled or moved shows.
 */
#ifndef VRELSIM_SAMPLEEDID_H
#define VRELSIM_SAMPLEEDID_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> sampleEdid(std::size_t blocks)
{
    const uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::vector<uint8_t> bytes(blocks * 128);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i < sizeof header ? header[i] : uint8_t(i * 13 + i / 128);
    return bytes;
}

/* Lowercase hex, separator after every byte but the last, a line end
 * after every perLine bytes (none for 0). */
inline std::string hexText(const std::vector<uint8_t> &bytes, const std::string &separator, std::size_t perLine,
                           bool upper = false)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        if (perLine && (i + 1) % perLine == 0)
            text += '\n';
        else if (i + 1 < bytes.size())
            text += separator;
    }
    return text;
}

#endif
