/* SPDX-License-Identifier: MIT */
#include "MonitorLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace MonitorLimits {

namespace {

/* The kernel's fuzz for a clock limit in 10 MHz steps. */
constexpr uint64_t kCoarseClockLeniencyHz = 5001000;

int32_t wholeOf(double value)
{
    return int32_t(std::lround(value));
}

std::string rangeText(int32_t low, int32_t high, const char *unit)
{
    return std::to_string(low) + "-" + std::to_string(high) + " " + unit;
}

/* Two decimals are enough to tell a rate from a limit in whole hertz. */
std::string hertzText(double hertz)
{
    return DisplayTiming::formatRateHz(std::round(hertz * 100) / 100);
}

std::string kiloHertzText(double kHz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kHz", kHz);
    return text;
}

/* The rates rounded as the limits hold them. */
void widenBy(Limits &limits, const DisplayTiming::Timing &timing)
{
    const int32_t vertical = wholeOf(verticalHz(timing));
    const int32_t horizontal = wholeOf(DisplayTiming::lineRateKHz(timing));
    const Limits before = limits;
    limits.minVerticalHz = std::min(limits.minVerticalHz, vertical);
    limits.maxVerticalHz = std::max(limits.maxVerticalHz, vertical);
    limits.minHorizontalKHz = std::min(limits.minHorizontalKHz, horizontal);
    limits.maxHorizontalKHz = std::max(limits.maxHorizontalKHz, horizontal);
    if (limits.maxPixelClockHz != 0)
        limits.maxPixelClockHz = std::max(limits.maxPixelClockHz, timing.pixelClockHz);
    if (limits.maxActivePixels != 0)
        limits.maxActivePixels = std::max(limits.maxActivePixels, timing.hDisplay);
    if (limits.minVerticalHz != before.minVerticalHz || limits.maxVerticalHz != before.maxVerticalHz ||
        limits.minHorizontalKHz != before.minHorizontalKHz || limits.maxHorizontalKHz != before.maxHorizontalKHz ||
        limits.maxPixelClockHz != before.maxPixelClockHz || limits.maxActivePixels != before.maxActivePixels) {
        limits.leniency.push_back("widened to take the monitor's own " + std::to_string(timing.hDisplay) + "x" +
                                  std::to_string(timing.vDisplay) + " at " +
                                  hertzText(verticalHz(timing)));
    }
}

} // namespace

double verticalHz(const DisplayTiming::Timing &timing)
{
    const double frame = DisplayTiming::refreshRateHz(timing);
    return timing.interlaced ? 2 * frame : frame;
}

std::optional<Limits> limitsOf(const MonitorEdid::Monitor &monitor)
{
    if (!monitor.rangeLimits)
        return std::nullopt;
    const MonitorEdid::RangeLimits &range = *monitor.rangeLimits;
    Limits limits;
    limits.minVerticalHz = range.minVerticalHz;
    limits.maxVerticalHz = range.maxVerticalHz;
    limits.minHorizontalKHz = range.minHorizontalKHz;
    limits.maxHorizontalKHz = range.maxHorizontalKHz;
    limits.maxPixelClockHz = range.maxPixelClockHz;
    limits.maxActivePixels = range.maxActivePixels;
    if (limits.maxPixelClockHz != 0 && range.kind != MonitorEdid::RangeKind::Cvt) {
        limits.maxPixelClockHz += kCoarseClockLeniencyHz;
        limits.leniency.push_back("a clock limit in 10 MHz steps takes 5.001 MHz more");
    }
    for (const DisplayTiming::Timing &own : monitor.detailedTimings)
        widenBy(limits, own);
    return limits;
}

std::string takesText(const Limits &limits)
{
    std::string text = "the monitor takes " + rangeText(limits.minVerticalHz, limits.maxVerticalHz, "Hz") + ", " +
                       rangeText(limits.minHorizontalKHz, limits.maxHorizontalKHz, "kHz");
    if (limits.maxPixelClockHz != 0)
        text += ", up to " + DisplayTiming::formatClockMHz(limits.maxPixelClockHz);
    if (limits.maxActivePixels != 0)
        text += ", " + std::to_string(limits.maxActivePixels) + " pixels a line";
    return text;
}

Fit checkFit(const MonitorEdid::Monitor &monitor, const Limits &limits, const DisplayTiming::Timing &timing)
{
    Fit fit;
    if (isOwnTiming(monitor, timing))
        return fit;
    std::vector<std::string> problems;
    const double vertical = verticalHz(timing);
    const int32_t verticalWhole = wholeOf(vertical);
    if (verticalWhole < limits.minVerticalHz || verticalWhole > limits.maxVerticalHz)
        problems.push_back("needs " + hertzText(vertical) + "; the monitor takes " +
                           rangeText(limits.minVerticalHz, limits.maxVerticalHz, "Hz"));
    const double horizontal = DisplayTiming::lineRateKHz(timing);
    const int32_t horizontalWhole = wholeOf(horizontal);
    if (horizontalWhole < limits.minHorizontalKHz || horizontalWhole > limits.maxHorizontalKHz)
        problems.push_back("needs " + kiloHertzText(horizontal) + "; the monitor takes " +
                           rangeText(limits.minHorizontalKHz, limits.maxHorizontalKHz, "kHz"));
    if (limits.maxPixelClockHz != 0 && timing.pixelClockHz > limits.maxPixelClockHz)
        problems.push_back("needs " + DisplayTiming::formatClockMHz(timing.pixelClockHz) +
                           "; the monitor takes up to " + DisplayTiming::formatClockMHz(limits.maxPixelClockHz));
    if (limits.maxActivePixels != 0 && timing.hDisplay > limits.maxActivePixels)
        problems.push_back("is " + std::to_string(timing.hDisplay) + " pixels wide; the monitor takes " +
                           std::to_string(limits.maxActivePixels) + " pixels a line");
    for (const std::string &problem : problems)
        fit.problem += (fit.problem.empty() ? "" : "; ") + problem;
    fit.fits = problems.empty();
    return fit;
}

bool isOwnTiming(const MonitorEdid::Monitor &monitor, const DisplayTiming::Timing &timing)
{
    const DisplayTiming::Timing recorded = DisplayTiming::asRecorded(timing);
    for (const DisplayTiming::Timing &own : monitor.detailedTimings) {
        const DisplayTiming::Timing ownRecorded = DisplayTiming::asRecorded(own);
        bool same = ownRecorded.pixelClockHz == recorded.pixelClockHz && own.interlaced == timing.interlaced;
        for (const DisplayTiming::TimingField &field : DisplayTiming::kTimingFields)
            same = same && own.*field.member == timing.*field.member;
        if (same)
            return true;
    }
    return false;
}

} // namespace MonitorLimits
