// SPDX-License-Identifier: MIT
#include "OverrideTiming.h"

#include "VrelRecords.h"

#include <cstdio>

namespace {

struct StandardName {
    int32_t code;
    const char *key;
    const char *label;
};

constexpr StandardName kStandardNames[] = {
    {StandardCvt, "cvt", "CVT"},          {StandardGtf, "gtf", "GTF"},
    {StandardDmt, "dmt", "DMT"},          {StandardDetailed, "detailed", "Detailed"},
    {StandardRemove, "remove", "Remove"},
};

const StandardName *standardOf(int32_t code)
{
    for (const StandardName &name : kStandardNames) {
        if (name.code == code)
            return &name;
    }
    return nullptr;
}

} // namespace

std::string timingStandardKey(int32_t timingStandard)
{
    const StandardName *name = standardOf(timingStandard);
    return name ? name->key : "";
}

int32_t timingStandardFromKey(const std::string &key)
{
    for (const StandardName &name : kStandardNames) {
        if (key == name.key)
            return name.code;
    }
    return 0;
}

std::string timingText(const DisplayTiming::Timing &timing)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "HTotal: %d  HDisplayed: %d  HSyncStart: %d  HSyncWidth: %d\n"
                  "VTotal: %d  VDisplayed: %d  VSyncStart: %d  VSyncWidth: %d",
                  timing.hTotal, timing.hDisplay, timing.hSyncStart, timing.hSyncWidth, timing.vTotal, timing.vDisplay,
                  timing.vSyncStart, timing.vSyncWidth);
    return text;
}

std::string overrideTimingText(const ModeTimingRecord &record)
{
    const StandardName *name = standardOf(record.timingStandard);
    char standard[32];
    if (name)
        std::snprintf(standard, sizeof standard, "%s", name->label);
    else
        std::snprintf(standard, sizeof standard, "Code %d", int(record.timingStandard));
    const DisplayTiming::Timing timing = fromDetailedRecord(record.detailedTiming);
    const std::string clock = "Pixel clock: " + DisplayTiming::formatClockMHz(timing.pixelClockHz) + "  "
        + (timing.interlaced ? "Interlaced" : "Progressive");
    std::string text = std::string("Standard: ") + standard + "\n" + timingText(timing) + "\n" + clock;
    // The mode's name holds the rate rounded to whole Hz; the operator
    // choosing between 60 and 59.94 Hz needs the rate the clock gives.
    const double rate = DisplayTiming::refreshRateHz(timing);
    if (rate > 0.0)
        text += "\nRefresh rate: " + DisplayTiming::formatRateHz(rate);
    return text;
}
