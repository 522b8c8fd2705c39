/* SPDX-License-Identifier: MIT */
#include "SameTiming.h"

#include <gtest/gtest.h>

// Turns edid-decode's separate porches, syncs and borders into the sums a driver-style timing
// holds, then checks each member of `ours` against them. The ASSERT leaves only this function when
// nothing was parsed, so a caller's loop goes on to its next mode.
void expectSameTiming(const DisplayTiming::Timing &ours, const ReferenceTiming &reference)
{
    using DisplayTiming::SyncPolarity;
    ASSERT_TRUE(reference.found) << "edid-decode printed no timing";
    const auto value = [&](const char *key) {
        const auto it = reference.values.find(key);
        // A key that wasn't printed reads as 0: no border, and for a polarity, Negative.
        return it == reference.values.end() ? 0 : it->second;
    };
    const auto polarity = [&](const char *key) {
        return value(key) == 1 ? SyncPolarity::Positive : SyncPolarity::Negative;
    };
    const int fields = reference.interlaced ? 2 : 1;
    // The two half lines make one whole line, added once to the frame's total: 1080 + 2 x (2 + 5 +
    // 15) + 1 = 1125.
    const int halfLines = reference.interlaced && reference.halfLine ? 1 : 0;
    const int hBorder = value("Hborder");
    const int vBorder = value("Vborder");
    EXPECT_EQ(ours.hDisplay, reference.width);
    EXPECT_EQ(ours.hSyncStart, reference.width + hBorder + value("Hfront"));
    EXPECT_EQ(ours.hSyncWidth, value("Hsync"));
    // The border counts twice here, left and right, but only once before the sync start.
    EXPECT_EQ(ours.hTotal, reference.width + 2 * hBorder + value("Hfront") + value("Hsync") + value("Hback"));
    EXPECT_EQ(ours.vDisplay, reference.height);
    EXPECT_EQ(ours.vSyncStart, reference.height + fields * (vBorder + value("Vfront")));
    EXPECT_EQ(ours.vSyncWidth, fields * value("Vsync"));
    EXPECT_EQ(ours.vTotal,
              reference.height + fields * (2 * vBorder + value("Vfront") + value("Vsync") + value("Vback")) + halfLines);
    EXPECT_EQ(ours.hSyncPolarity, polarity("Hpol"));
    EXPECT_EQ(ours.vSyncPolarity, polarity("Vpol"));
    EXPECT_EQ(ours.pixelClockHz, reference.clockHz);
    EXPECT_EQ(ours.interlaced, reference.interlaced);
}
