/* SPDX-License-Identifier: MIT */
/*
 * CTA-861's Optimized Video Timing. The rates of one family (24, 25 and
 * 30 Hz; 48, 50 and 60; 100 and 120; 200 and 240; 300 and 360; 400 and
 * 480) share one line rate and one clock: the timing is made for the
 * family's highest rate and a lower rate only adds lines to the vertical
 * front porch, so the family's totals are whole for each of its rates.
 * The blanking leaves room for audio packets at the line rate, the clock
 * is a whole number of kHz giving the rate exactly, and among the totals
 * that do, the lowest clock wins.
 */
#include "Formulas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace DisplayTiming {

namespace {

constexpr int64_t kMinVBlankMicroseconds = 460;
/* However short the lines: at small heights and low rates the times
 * above take fewer lines than these. */
constexpr int64_t kMinVBlankLines = 20;
/* From the start of the vertical sync to the first active line. */
constexpr int64_t kMinVSyncToActiveMicroseconds = 400;
constexpr int64_t kMinVSyncToActiveLines = 14;
constexpr int kVSync = 8;
constexpr int kHSync = 32;
constexpr int kHBackPorch = 32;
constexpr int kMinHBlank = 80;
constexpr int kHTotalGranularity = 8;
constexpr int64_t kClockGranularityHz = 1000;
/* Audio packets a second at most, each as wide as this, with a fixed
 * overhead a line. */
constexpr int64_t kAudioPacketRate = 195000;
constexpr int kAudioPacketPixels = 32;
constexpr int kLineOverheadPixels = 32;
/* Above this clock a sink may take the timing as 4:2:0, at half the
 * clock a line: the audio then needs twice the blanking. */
constexpr int64_t kMinClock420Hz = 590000000;

struct RateFamily {
    int highest;
    int rates[3];
};
constexpr RateFamily kFamilies[] = {
    {30, {24, 25, 30}}, {60, {48, 50, 60}}, {120, {100, 120, 0}}, {240, {200, 240, 0}},
    {360, {300, 360, 0}}, {480, {400, 480, 0}},
};

/* The family's highest rate and the step of its vertical total that keeps
 * the total whole at each of its rates; a rate outside the families is a
 * family of its own. */
struct Family {
    int highest;
    int vTotalStep;
};

Family familyOf(int rate)
{
    for (const RateFamily &family : kFamilies) {
        if (std::find(std::begin(family.rates), std::end(family.rates), rate) == std::end(family.rates))
            continue;
        int step = 1;
        const auto wholeAtEveryRate = [&](int total) {
            for (int member : family.rates) {
                if (member && int64_t(total) * family.highest % member != 0)
                    return false;
            }
            return true;
        };
        while (!wholeAtEveryRate(step))
            ++step;
        return {family.highest, step};
    }
    return {rate, 1};
}

int64_t roundUpTo(int64_t value, int64_t step)
{
    return (value + step - 1) / step * step;
}

struct Totals {
    int64_t hTotal = 0;
    int64_t vTotal = 0;
    int64_t clockHz = 0;
};

/* The totals with the lowest clock of whole kHz at the rate, no smaller
 * than the least ones; above the 4:2:0 clock the horizontal blanking is
 * at least hBlank420. Ends, since a horizontal total of a whole 1000
 * pixels always gives whole kHz. */
Totals lowestClockTotals(int width, int64_t minHTotal, int64_t minVTotal, int64_t vStep, int rate, int hBlank420)
{
    Totals best;
    for (int64_t v = minVTotal; best.clockHz == 0 || minHTotal * v * rate < best.clockHz; v += vStep) {
        for (int64_t h = minHTotal;; h += kHTotalGranularity) {
            const int64_t clock = h * v * rate;
            if (best.clockHz != 0 && clock >= best.clockHz)
                break;
            if (clock % kClockGranularityHz != 0 || (clock > kMinClock420Hz && h - width < hBlank420))
                continue;
            best = {h, v, clock};
            break;
        }
    }
    return best;
}

} // namespace

TimingResult ovtFormula(int width, int height, double refreshRate)
{
    if (refreshRate != std::floor(refreshRate))
        return timingError("OVT takes whole rates in Hz");
    const int rate = int(refreshRate);
    const Family family = familyOf(rate);
    const int64_t highest = family.highest;
    if (kMinVBlankMicroseconds * highest >= 1000000)
        return timingError("the refresh rate is too high for OVT");

    /* The fewest lines of at least 460 microseconds at the highest rate,
     * and at least 20, in whole steps of the family. */
    const int64_t activeMicrosecondsTimesRate = 1000000 - kMinVBlankMicroseconds * highest;
    const int64_t vBlankForTime = (kMinVBlankMicroseconds * height * highest + activeMicrosecondsTimesRate - 1)
        / activeMicrosecondsTimesRate;
    const int64_t minVBlank = std::max(kMinVBlankLines, vBlankForTime);
    const int64_t minVTotal = roundUpTo(height + minVBlank, family.vTotalStep);

    const int64_t lineRate = minVTotal * highest;
    const int64_t audioPackets = (kAudioPacketRate + lineRate - 1) / lineRate;
    const int audioBlank = kLineOverheadPixels + kAudioPacketPixels * int(audioPackets);
    const int64_t minHTotal = roundUpTo(width + std::max(kMinHBlank, audioBlank), kHTotalGranularity);
    const Totals totals = lowestClockTotals(width, minHTotal, minVTotal, family.vTotalStep, family.highest,
                                            2 * audioBlank);

    /* A lower rate of the family keeps the line rate and the clock. */
    const int64_t vTotal = totals.vTotal * highest / rate;
    const int64_t vSyncToActive = std::max(
        kMinVSyncToActiveLines, (kMinVSyncToActiveMicroseconds * highest * totals.vTotal + 999999) / 1000000);

    Timing timing;
    timing.hDisplay = width;
    timing.hSyncStart = int32_t(totals.hTotal - kHBackPorch - kHSync);
    timing.hSyncWidth = kHSync;
    timing.hTotal = int32_t(totals.hTotal);
    timing.vDisplay = height;
    timing.vSyncStart = int32_t(vTotal - vSyncToActive);
    timing.vSyncWidth = kVSync;
    timing.vTotal = int32_t(vTotal);
    timing.hSyncPolarity = SyncPolarity::Positive;
    timing.vSyncPolarity = SyncPolarity::Positive;
    timing.pixelClockHz = uint64_t(totals.clockHz);
    return checkedTiming(timing);
}

} // namespace DisplayTiming
