/* SPDX-License-Identifier: MIT */
/*
 * A file version as the platform layer reports it: major, minor, build
 * and revision packed from the top 16 bits down.
 */
#ifndef DRELLIK_TESTS_FILEVERSION_H
#define DRELLIK_TESTS_FILEVERSION_H

#include <cstdint>

constexpr uint64_t packFileVersion(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision)
{
    return uint64_t(major) << 48 | uint64_t(minor) << 32 | uint64_t(build) << 16 | revision;
}

#endif
