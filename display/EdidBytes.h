/* SPDX-License-Identifier: MIT */
/*
 * An EDID as operators have it in a file: the raw bytes a system tool
 * saved, or a hex dump (`xxd -p`, edid-decode's "edid-decode (hex):"
 * section, bytes separated by spaces, with or without 0x). Read here
 * once into bytes; whether they are an EDID is MonitorEdid's question.
 */
#ifndef DRELLIK_EDIDBYTES_H
#define DRELLIK_EDIDBYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace EdidBytes {

/* A file larger than this holds no EDID in any form: edid-decode's whole
 * report of the largest EDID, hex section and decoded text, is smaller. */
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

struct Bytes {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;
};

/* The bytes of a file's contents, binary or hex. */
Bytes fromFileContents(const std::string &contents);

} // namespace EdidBytes

#endif
