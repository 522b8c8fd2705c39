/* SPDX-License-Identifier: MIT */
/*
 * The operating-system services the display side needs: loading the
 * display library, reading its file version, and asking for a display
 * device's current settings and its monitor's EDID.
 *
 * This is the only interface through which the rest of the program reaches
 * the system; one implementation exists per platform, and the tests link a
 * fake in its place.
 */
#ifndef DRELLIK_DISPLAYPLATFORM_H
#define DRELLIK_DISPLAYPLATFORM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DisplayPlatform {

/* An opened display library; never closed, since the library lives as long
 * as the process. */
using LibraryHandle = void *;

/* Opens the display library given by its Windows file name (such as
 * "tarnixvrelxx.dll") from the place the platform reserves for it, never
 * by a search path. Null when it cannot be loaded. */
LibraryHandle loadLibrary(const char *windowsFileName);

/* The address of an exported entry point, or null. */
void *findEntryPoint(LibraryHandle library, const char *name);

struct FileVersion {
    /* The file exists and carries version information (of any quality). */
    bool present = false;
    /* Major in bits 63..48, minor 47..32, build 31..16, revision 15..0;
     * 0 when the information is present but unreadable. */
    uint64_t version = 0;
};

/* The file version of the display library given by its Windows file name,
 * read from the same file that loadLibrary would load. */
FileVersion readFileVersion(const char *windowsFileName);

struct DisplaySettings {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0;
};

/* The mode a display device runs now. False when the query fails; the
 * settings are then all zero. */
bool currentSettings(const char *deviceName, DisplaySettings &settings);

/* An EDID is whole blocks of 128 bytes, the base block and at most 255
 * extensions; nothing larger is taken from the system. */
constexpr std::size_t kEdidBlockSize = 128;
constexpr std::size_t kMaxEdidBlocks = 256;
constexpr std::size_t kMaxEdidSize = kEdidBlockSize * kMaxEdidBlocks;

/* The EDID of the monitor on a display device (such as \\.\DISPLAY1), as
 * the system has it: bytes as they came, of at most kMaxEdidSize, not
 * checked beyond their size, since judging them is the EDID reader's
 * work. False with a short reason in why when the system gives none; the
 * EDID is then empty. */
bool monitorEdid(const char *deviceName, std::vector<uint8_t> &edid, std::string &why);

} // namespace DisplayPlatform

#endif
