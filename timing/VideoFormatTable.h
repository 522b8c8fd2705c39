/* SPDX-License-Identifier: MIT */
/*
 * CTA-861's video formats by their codes: every VIC and HDMI VIC, with
 * their porches as the formats define them, and whether a format has the
 * video rate x 1000/1001 (59.94 Hz for 60; the formats at 24, 30, 60, 120
 * Hz and so on, not those at 25, 50 or 100).
 */
#ifndef DRELLIK_TIMING_VIDEOFORMATTABLE_H
#define DRELLIK_TIMING_VIDEOFORMATTABLE_H

#include "TimingStandard.h"

#include <cstddef>
#include <cstdint>

namespace DisplayTiming {

/* For an interlaced format the vertical porches and sync are a field's,
 * each field half a line longer than these count, unless the format's
 * fields are equal. */
struct VideoFormat {
    uint16_t code;
    int16_t width;
    int16_t height;
    bool interlaced;
    int16_t hFrontPorch;
    int16_t hSync;
    int16_t hBackPorch;
    int16_t vFrontPorch;
    int16_t vSync;
    int16_t vBackPorch;
    uint32_t pixelClockKHz;
    SyncPolarity hSyncPolarity;
    SyncPolarity vSyncPolarity;
    bool hasVideoRate;
    /* The picture's shape: "16:9", "64:27". */
    const char *aspectRatio;
    /* Interlaced with two fields of whole, equal lines and no half line:
     * 1080i at 50 Hz on 1250 lines (VIC 39), the frame total even. */
    bool equalFields = false;
};

enum class VideoFormatCodes { Vic, HdmiVic };

/* The formats of the codes, in code order. */
const VideoFormat *videoFormats(VideoFormatCodes codes, std::size_t &count);

const VideoFormat *findVideoFormat(VideoFormatCodes codes, int32_t code);

/* The format's timing, the vertical values counting the whole frame; with
 * videoRate its clock x 1000/1001 (to the nearest Hz). */
Timing videoFormatTiming(const VideoFormat &format, bool videoRate);

/* The timing of a code, or why there is none: no such code, or no video
 * rate for it. */
TimingResult videoFormatTimingOf(VideoFormatCodes codes, int32_t code, bool videoRate);

/* "VIC" or "HDMI VIC", as the texts name a code. */
const char *videoFormatCodesName(VideoFormatCodes codes);

/* The rate the format shows pictures at, in Hz: for an interlaced format
 * the field rate (1080i at 60), as the formats are known. */
double videoFormatRateHz(const VideoFormat &format, bool videoRate);

} // namespace DisplayTiming

#endif
