/* SPDX-License-Identifier: MIT */
/*
 * A monitor's EDID as a topology gives it: hex digits in the topology
 * itself, or a file beside it, binary or hex. The simulator stands in for
 * the system, which hands out whatever the monitor sent, so only the size
 * is checked: whole 128-byte blocks, at most 256 of them. A checksum, a
 * header or an extension count that does not match is served as it is,
 * for the tests of the program's EDID reader.
 */
#ifndef VRELSIM_SIMEDIDSOURCE_H
#define VRELSIM_SIMEDIDSOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SimEdidSource {

/* The most text a hex EDID may take: two digits a byte of the largest
 * EDID, with room for a separator after each and line ends. */
std::size_t maxHexText();

/* Hex digits, two to a byte, with white space anywhere between bytes, as
 * `xxd -p` and hex dumps print them. False with the problem ("holds an
 * odd number of hex digits") in problem. */
bool fromHex(const std::string &text, std::vector<uint8_t> &edid, std::string &problem);

/* A file of binary EDID bytes, or of hex as fromHex takes it: a file of
 * nothing but hex digits and white space is hex, any other is binary. */
bool fromFile(const std::string &path, std::vector<uint8_t> &edid, std::string &problem);

/* What is wrong with an EDID's size, or empty when it has whole blocks
 * and not too many of them. */
std::string sizeProblem(std::size_t size);

} // namespace SimEdidSource

#endif
