/* SPDX-License-Identifier: MIT */
#include "Timing.h"

#include <cstdio>

namespace DisplayTiming {

// Converts a display timing into the driver's recorded form, checks it and puts its rates and
// clock into words. recordClockSteps supplies the rounding that both asRecorded and checkRecordFit
// build on, so the limit is tested on the value the record would hold. The two checks are
// independent: timingProblem asks whether the geometry makes sense, checkRecordFit whether the
// numbers fit. Both report only the first thing wrong.
uint64_t recordClockSteps(const Timing &timing)
{
    // Adding half a step before the division rounds to the nearest step: 25175000 Hz is 2517.5
    // steps and becomes 2518.
    return (timing.pixelClockHz + kRecordClockStepHz / 2) / kRecordClockStepHz;
}

Timing asRecorded(const Timing &timing)
{
    Timing recorded = timing;
    // Nothing is clamped here, so a clock above the record's limit stays above it.
    recorded.pixelClockHz = recordClockSteps(timing) * kRecordClockStepHz;
    recorded.hSyncPolarity = SyncPolarity::Unspecified;
    recorded.vSyncPolarity = SyncPolarity::Unspecified;
    return recorded;
}

double refreshRateHz(const Timing &timing)
{
    // Multiplied as doubles, since the product of two large totals can exceed 32 bits.
    const double frame = double(timing.hTotal) * double(timing.vTotal);
    return frame > 0.0 ? double(timing.pixelClockHz) / frame : 0.0;
}

double lineRateKHz(const Timing &timing)
{
    return timing.hTotal > 0 ? double(timing.pixelClockHz) / 1000.0 / timing.hTotal : 0.0;
}

std::string moreThanText(int64_t limit, const char *owner)
{
    return std::string("is more than ") + owner + " (" + std::to_string(limit) + ")";
}

RecordFit checkRecordFit(const Timing &timing)
{
    RecordFit fit;
    // Compares rounded steps: 655354999 Hz still gives 65535 and fits, 655355000 Hz gives 65536
    // and does not.
    if (recordClockSteps(timing) > kRecordMaxClockSteps) {
        fit.message = "needs " + formatClockMHz(timing.pixelClockHz) + "; the driver's record holds at most "
            + formatClockMHz(uint64_t(kRecordMaxClockSteps) * kRecordClockStepHz);
        return fit;
    }
    for (const TimingField &field : kTimingFields) {
        const int32_t value = timing.*field.member;
        if (value < 0 || value > kRecordMaxField) {
            fit.message = std::string(field.words) + " " + std::to_string(value)
                + " does not fit the driver's record (0 to " + std::to_string(kRecordMaxField) + ")";
            return fit;
        }
    }
    fit.fits = true;
    return fit;
}

std::string timingProblem(const Timing &timing)
{
    const auto direction = [](const char *name, int32_t display, int32_t syncStart, int32_t syncWidth,
                              int32_t total) -> std::string {
        if (display <= 0)
            return std::string(name) + " display must be positive";
        if (syncStart <= display)
            return std::string(name) + " sync must start after the displayed area";
        if (syncWidth <= 0)
            return std::string(name) + " sync width must be positive";
        // Widened to 64 bits so that a huge start plus width cannot overflow before the
        // comparison. A sync ending exactly at the total passes.
        if (int64_t(syncStart) + syncWidth > total)
            return std::string(name) + " sync must end within the total";
        return std::string();
    };
    std::string problem = direction("horizontal", timing.hDisplay, timing.hSyncStart, timing.hSyncWidth, timing.hTotal);
    if (problem.empty())
        problem = direction("vertical", timing.vDisplay, timing.vSyncStart, timing.vSyncWidth, timing.vTotal);
    if (problem.empty() && timing.pixelClockHz == 0)
        problem = "the pixel clock must not be 0";
    return problem;
}

std::string formatClockMHz(uint64_t clockHz, int decimals)
{
    /* Below 1 Hz there is nothing left to show. */
    decimals = decimals < 0 ? 0 : decimals > 6 ? 6 : decimals;
    uint64_t scale = 1000000;
    uint64_t unit = 1;
    // Each decimal moves a factor of ten from scale to unit. With 2 decimals, 712750000 Hz becomes
    // 71275 hundredths, printed as 712 and 75.
    for (int i = 0; i < decimals && scale > 1; ++i) {
        scale /= 10;
        unit *= 10;
    }
    const uint64_t scaled = (clockHz + scale / 2) / scale;
    char text[48];
    if (decimals > 0)
        std::snprintf(text, sizeof text, "%llu.%0*llu MHz", static_cast<unsigned long long>(scaled / unit), decimals,
                      static_cast<unsigned long long>(scaled % unit));
    else
        std::snprintf(text, sizeof text, "%llu MHz", static_cast<unsigned long long>(scaled));
    return text;
}

std::string formatRateHz(double hertz)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", hertz);
    std::string rate = text;
    // Four decimals tell 59.9995 Hz from 60 Hz; the zeros after them say nothing.
    rate.erase(rate.find_last_not_of('0') + 1);
    // The trimming stops at the point, so 60.0000 becomes "60." and then "60", while the zeros of
    // 100 survive.
    if (!rate.empty() && rate.back() == '.')
        rate.pop_back();
    return rate + " Hz";
}

} // namespace DisplayTiming
