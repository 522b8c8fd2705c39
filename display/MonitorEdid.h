/* SPDX-License-Identifier: MIT */
/*
 * What a monitor says of itself in its EDID, as both front ends use it:
 * who it is, the range limits it takes, its detailed timings and its
 * CTA-861 formats.
 *
 * Decoding is libdisplay-info's; this reader only checks that the bytes
 * are whole EDID blocks before handing them over, so that a refusal says
 * what is wrong (a checksum, a short block) instead of the library's bare
 * "no", and maps the library's records to the project's types.
 */
#ifndef DRELLIK_MONITOREDID_H
#define DRELLIK_MONITOREDID_H

#include "timing/Timing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MonitorEdid {

constexpr std::size_t kBlockSize = 128;
/* The extension count is one byte: a base block and 255 extensions. */
constexpr std::size_t kMaxBlocks = 256;
constexpr std::size_t kMaxEdidBytes = kBlockSize * kMaxBlocks;

/* Whether a serial is one a maker writes into every unit of a model, and
 * so tells none apart: zero, one byte four times (0x01010101), or one
 * character or digit throughout ("0000", 1111). */
bool isPlaceholderSerial(uint32_t number);
bool isPlaceholderSerial(const std::string &text);

struct Identity {
    /* The maker's three-letter PNP ID. */
    std::string maker;
    uint16_t productCode = 0;
    /* The base block's number; 0 when the monitor gives none. */
    uint32_t serialNumber = 0;
    /* The serial number descriptor's text; empty when there is none. */
    std::string serialText;
    /* The product name descriptor's text; empty when there is none. The
     * descriptors' texts are UTF-8 (descriptorText). */
    std::string name;
    int manufactureYear = 0;
    int manufactureWeek = 0;
    int modelYear = 0;

    /* Whether each serial tells two monitors of one model apart. */
    bool serialNumberTells() const { return !isPlaceholderSerial(serialNumber); }
    bool serialTextTells() const { return !isPlaceholderSerial(serialText); }
    bool hasSerial() const { return serialNumberTells() || serialTextTells(); }
};

/* How the range limits descriptor says timings outside the monitor's
 * detailed ones are made. */
enum class RangeKind { LimitsOnly, DefaultGtf, SecondaryGtf, Cvt };

struct RangeLimits {
    int32_t minVerticalHz = 0;
    int32_t maxVerticalHz = 0;
    /* Whole kHz, as the descriptor keeps them. */
    int32_t minHorizontalKHz = 0;
    int32_t maxHorizontalKHz = 0;
    /* 0 when the descriptor gives no clock limit. In 10 MHz steps, or
     * 0.25 MHz steps in the CVT form. */
    uint64_t maxPixelClockHz = 0;
    RangeKind kind = RangeKind::LimitsOnly;
    /* The CVT form only: whether reduced blanking is taken, and the widest
     * line in pixels (0 for no limit). Other forms say nothing of either. */
    bool reducedBlanking = false;
    int32_t maxActivePixels = 0;
};

/* A short video descriptor: a CTA-861 format by its code. */
struct VideoFormatCode {
    int32_t vic = 0;
    bool native = false;
};

struct Monitor {
    int version = 0;
    int revision = 0;
    /* The basic parameters' video input: digital, or analog. */
    bool digitalInput = false;
    Identity identity;
    std::optional<RangeLimits> rangeLimits;
    /* The base block's first detailed timing is the preferred one. */
    bool hasPreferredTiming = false;
    /* The base block's detailed timings, then the extensions', in order;
     * with hasPreferredTiming the first is the monitor's native timing.
     * Vertical values count the whole frame, as Timing does. */
    std::vector<DisplayTiming::Timing> detailedTimings;
    std::vector<VideoFormatCode> videoFormats;
    int extensionCount = 0;
    /* What libdisplay-info found wrong but could read past, a line each. */
    std::vector<std::string> warnings;

    const DisplayTiming::Timing *preferredTiming() const
    {
        return hasPreferredTiming && !detailedTimings.empty() ? &detailedTimings.front() : nullptr;
    }
};

struct ReadResult {
    bool ok = false;
    Monitor monitor;
    /* Why the bytes are no EDID the reader takes, when !ok. */
    std::string error;
};

/* Reads an EDID: a base block and the extensions its count names. */
ReadResult readEdid(const std::vector<uint8_t> &bytes);

/* "QXV 0x1a2b", the maker and product as the monitor's model is keyed. */
std::string modelText(const Identity &identity);

} // namespace MonitorEdid

#endif
