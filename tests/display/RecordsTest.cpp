/* SPDX-License-Identifier: MIT */
/* The override records as the driver wants them, spelled out field by
 * field here, since every other test builds its records with the same
 * builders. */
#include "ReferenceTiming.h"
#include "VrelRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// memset covers any padding as well as the fields, which lets sameBytes compare whole records with
// memcmp.
ModeTimingRecord zeroed()
{
    ModeTimingRecord record;
    std::memset(&record, 0, sizeof record);
    return record;
}

bool sameBytes(const ModeTimingRecord &a, const ModeTimingRecord &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(OverrideRecords, StandardRecordNamesOnlyTheModeAndTheSize)
{
    ModeTimingRecord expected = zeroed();
    expected.timingStandard = 4;
    expected.refreshRate = 75;
    expected.width = 1600;
    expected.height = 1200;
    expected.detailedTiming.size = 36;
    EXPECT_TRUE(sameBytes(standardOverrideRecord(StandardDmt, 1600, 1200, 75), expected));

    // The expected record is reused, so a removal must equal the standard override in everything
    // except timingStandard, 16 in place of 4.
    expected.timingStandard = 16;
    EXPECT_TRUE(sameBytes(removalRecord(1600, 1200, 75), expected));

    ModeTimingRecord empty = zeroed();
    empty.detailedTiming.size = 36;
    EXPECT_TRUE(sameBytes(emptyOverrideRecord(), empty));
}

TEST(OverrideRecords, DetailedRecordCarriesTheClockInTenKilohertz)
{
    VideoTiming timing = referenceTiming();
    // Not a multiple of ten, so the conversion has to lose something: 148504 becomes 14850 in the
    // record.
    timing.pixelClock = 148504;

    ModeTimingRecord expected = zeroed();
    expected.timingStandard = 8;
    expected.refreshRate = 60;
    expected.width = 1920;
    expected.height = 1080;
    DetailedTimingRecord &detailed = expected.detailedTiming;
    detailed.size = 36;
    detailed.timingFlags = 16;
    const int16_t positions[] = {timing.hTotal, timing.hDisplay, timing.hSyncStart, timing.hSyncWidth,
                                 timing.vTotal, timing.vDisplay, timing.vSyncStart, timing.vSyncWidth};
    // Fills eight fields through the address of the first. This holds only while they stay
    // adjacent 16-bit values in the order of the array.
    std::memcpy(&detailed.hTotal, positions, sizeof positions);
    detailed.pixelClock = 14850;

    ModeTimingRecord record;
    // Fatal on failure, because the record is filled by the builder and must not be compared
    // unless it succeeded.
    ASSERT_TRUE(buildDetailedOverride(timingOf(timing), record));
    EXPECT_TRUE(sameBytes(record, expected));
}

} // namespace
