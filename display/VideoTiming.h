/* SPDX-License-Identifier: MIT */
#ifndef DRELLIK_VIDEOTIMING_H
#define DRELLIK_VIDEOTIMING_H

#include <cstdint>

/* One detailed timing as the operator entered it. The input dialog sends
 * it, the manager writes it, and getCurrentTiming fills its first eight
 * fields. The pixel clock is in kHz here, unlike the driver's record. */
struct VideoTiming {
    int16_t hTotal = 0;
    int16_t hDisplay = 0;
    int16_t hSyncStart = 0;
    int16_t hSyncWidth = 0;
    int16_t vTotal = 0;
    int16_t vDisplay = 0;
    int16_t vSyncStart = 0;
    int16_t vSyncWidth = 0;
    uint32_t pixelClock = 0;
    bool interlaced = false;
};

/* The eight geometry fields by name: the one home of these names in every
 * document drellikctl reads or writes (list, export, import, timing). */
struct VideoTimingField {
    const char *name;
    int16_t VideoTiming::*member;
};
constexpr VideoTimingField kVideoTimingFields[] = {
    {"hTotal", &VideoTiming::hTotal},         {"hDisplay", &VideoTiming::hDisplay},
    {"hSyncStart", &VideoTiming::hSyncStart}, {"hSyncWidth", &VideoTiming::hSyncWidth},
    {"vTotal", &VideoTiming::vTotal},         {"vDisplay", &VideoTiming::vDisplay},
    {"vSyncStart", &VideoTiming::vSyncStart}, {"vSyncWidth", &VideoTiming::vSyncWidth},
};
constexpr const char *kPixelClockKHzName = "pixelClockKHz";
constexpr const char *kInterlacedName = "interlaced";

#endif
