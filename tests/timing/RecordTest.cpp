/* SPDX-License-Identifier: MIT */
/*
 * What becomes of a timing in the driver's record (the clock in 10 kHz
 * steps, 16-bit fields) and the rates that follow from it; and the
 * requests the standards refuse.
 */
#include "timing/TimingStandard.h"

#include "VideoTiming.h"
#include "VrelRecords.h"

#include <gtest/gtest.h>

#include <string>

using DisplayTiming::Standard;
using DisplayTiming::Timing;

namespace {

// A refusal is recorded as a failure but does not end the test, since a function with a return
// value cannot hold a fatal assertion.
Timing computed(Standard standard, int width, int height, int rate)
{
    const DisplayTiming::TimingResult result = DisplayTiming::computeTiming(standard, width, height, rate);
    EXPECT_TRUE(result.ok) << result.error;
    return result.timing;
}

// Only the clock differs from a DMT mode whose positions all fit the record, so the clock alone
// decides what the checks on the result say.
Timing withClock(uint64_t clockHz)
{
    Timing timing = computed(Standard::Dmt, 1920, 1080, 60);
    timing.pixelClockHz = clockHz;
    return timing;
}

} // namespace

TEST(RecordClock, RoundsHalfUpToTenKilohertzAndStopsAtSixteenBits)
{
    const struct {
        uint64_t clockHz;
        // The count is not cut to sixteen bits: 655355000 Hz is 65535.5 steps and gives 65536,
        // which a 16-bit field would turn into 0. At the lower end of rounding, 25175000 Hz is
        // 2517.5 steps and gives 2518, while one Hz less gives 2517.
        uint64_t steps;
        bool fits;
    } cases[] = {
        {148500000, 14850, true}, {25175000, 2518, true},   {25174999, 2517, true},
        {522614000, 52261, true}, {655354999, 65535, true}, {655355000, 65536, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clockHz);
        EXPECT_EQ(DisplayTiming::recordClockSteps(withClock(c.clockHz)), c.steps);
        // This holds for the row that does not fit as well: asRecorded gives 655360000 Hz there
        // and leaves the refusal to checkRecordFit.
        EXPECT_EQ(DisplayTiming::asRecorded(withClock(c.clockHz)).pixelClockHz, c.steps * 10000);
        EXPECT_EQ(DisplayTiming::checkRecordFit(withClock(c.clockHz)).fits, c.fits);
    }
}

/* The program builds its records in display/VrelRecords.h; the library's
 * idea of the record must be the same, clock and limit alike. */
TEST(RecordClock, IsTheProgramsRecordClock)
{
    VideoTiming video = videoTimingOf(computed(Standard::Dmt, 1920, 1080, 60));
    // The values sit on both sides of a rounding edge: 4 and 5 kHz give 0 and 1 steps, 14 and 15
    // give 1 and 2, and 655354 and 655355 give 65535 and 65536, the last being one too many.
    for (uint32_t kHz : {1u, 4u, 5u, 14u, 15u, 25175u, 148500u, 522614u, 655344u, 655345u, 655349u, 655350u, 655354u,
                         655355u, 700000u}) {
        SCOPED_TRACE(kHz);
        video.pixelClock = kHz;
        ModeTimingRecord record{};
        const bool programWrites = buildDetailedOverride(timingOf(video), record);
        // VideoTiming counts its clock in kHz and Timing in Hz. The cast comes first so that the
        // product is formed in 64 bits.
        const Timing timing = withClock(uint64_t(kHz) * 1000);
        // The two sides must agree on refusals as well as on values. For a clock that rounds to 0
        // steps the test does not say which answer is right, only that both give the same one.
        EXPECT_EQ(programWrites, DisplayTiming::checkRecordFit(timing).fits);
        if (programWrites) {
            EXPECT_EQ(record.detailedTiming.pixelClock, DisplayTiming::recordClockSteps(timing));
        }
    }
}

/* What the record keeps of a timing, and what it refuses rather than
 * write wrongly: a position beyond its signed 16 bits, a clock beyond its
 * 16 bits of 10 kHz. A negative position is written as given. */
TEST(DetailedRecord, KeepsWhatItsFieldsHoldAndGivesItBack)
{
    const struct {
        const char *name;
        // A pointer to the one position this row replaces; the others keep the values of DMT's
        // 1920x1080. Rows about the clock put back the value that mode already has, such as 2200
        // for hTotal.
        int32_t Timing::*member;
        // The rows stand at the ends of a signed 16-bit field: 32767 and -32768 are written, 32768
        // and -32769 are refused.
        int32_t value;
        uint64_t clockHz;
        bool interlaced;
        bool written;
    } cases[] = {
        {"as computed", &Timing::hTotal, 2200, 148500000, false, true},
        {"interlaced", &Timing::vTotal, 1125, 74250000, true, true},
        {"clock rounded half up", &Timing::hTotal, 2200, 25175000, false, true},
        {"largest clock", &Timing::hTotal, 2200, 655354999, false, true},
        {"clock above sixteen bits", &Timing::hTotal, 2200, 655355000, false, false},
        {"largest position", &Timing::hTotal, 32767, 148500000, false, true},
        {"position above sixteen bits", &Timing::vTotal, 32768, 148500000, false, false},
        {"negative position", &Timing::hSyncStart, -2008, 148500000, false, true},
        {"lowest position", &Timing::vSyncWidth, -32768, 148500000, false, true},
        {"position below sixteen bits", &Timing::hDisplay, -32769, 148500000, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Timing timing = computed(Standard::Dmt, 1920, 1080, 60);
        timing.*c.member = c.value;
        timing.pixelClockHz = c.clockHz;
        timing.interlaced = c.interlaced;
        DetailedTimingRecord record{};
        // A mark that no row uses as its total, so that a refusal which had already begun to fill
        // the record would show.
        record.hTotal = 1;
        ASSERT_EQ(toDetailedRecord(timing, record), c.written);
        if (!c.written) {
            EXPECT_EQ(record.hTotal, 1) << "a refused timing leaves the record as it was";
            continue;
        }
        EXPECT_EQ(record.size, kDetailedTimingSize);
        EXPECT_EQ(record.timingFlags, c.interlaced ? TimingFlagInterlaced : TimingFlagProgressive);
        // The record is compared with what asRecorded predicts and not with the timing put in,
        // because the clock may change on the way: 25175000 Hz goes in and 25180000 Hz comes back.
        const Timing expected = DisplayTiming::asRecorded(timing);
        const Timing read = fromDetailedRecord(record);
        EXPECT_EQ(read.hTotal, expected.hTotal);
        EXPECT_EQ(read.hDisplay, expected.hDisplay);
        EXPECT_EQ(read.hSyncStart, expected.hSyncStart);
        EXPECT_EQ(read.hSyncWidth, expected.hSyncWidth);
        EXPECT_EQ(read.vTotal, expected.vTotal);
        EXPECT_EQ(read.vDisplay, expected.vDisplay);
        EXPECT_EQ(read.vSyncStart, expected.vSyncStart);
        EXPECT_EQ(read.vSyncWidth, expected.vSyncWidth);
        EXPECT_EQ(read.pixelClockHz, expected.pixelClockHz);
        EXPECT_EQ(read.interlaced, expected.interlaced);
        // The DMT mode went in with both polarities positive, so this shows that they are lost in
        // the record and not given back as some default.
        EXPECT_EQ(read.hSyncPolarity, DisplayTiming::SyncPolarity::Unspecified);
        EXPECT_EQ(read.vSyncPolarity, DisplayTiming::SyncPolarity::Unspecified);
    }
}

TEST(RecordFit, NamesTheNumbersOfWhatDoesNotFit)
{
    /* CVT's 3840x2160 at 60 Hz, written out so that the limit is checked
     * apart from the formula (StandardReferenceTest checks the formula). */
    Timing cvt4k = computed(Standard::Dmt, 1920, 1080, 60);
    // All eight positions and the clock are replaced below, so nothing of the DMT mode's size is
    // left. The sync widths are end minus start: 4576 - 4152 = 424 and 2168 - 2163 = 5.
    cvt4k.hDisplay = 3840;
    cvt4k.hSyncStart = 4152;
    cvt4k.hSyncWidth = 424;
    cvt4k.hTotal = 5312;
    cvt4k.vDisplay = 2160;
    cvt4k.vSyncStart = 2163;
    cvt4k.vSyncWidth = 5;
    cvt4k.vTotal = 2237;
    cvt4k.pixelClockHz = 712750000;
    const DisplayTiming::RecordFit cvt = DisplayTiming::checkRecordFit(cvt4k);
    EXPECT_FALSE(cvt.fits);
    EXPECT_EQ(cvt.message, "needs 712.75 MHz; the driver's record holds at most 655.35 MHz");
    // The same picture at the same rate fits once the blanking is reduced: v2 needs 522.614 MHz,
    // which is 52261 steps of the 65535 available.
    EXPECT_TRUE(DisplayTiming::checkRecordFit(computed(Standard::CvtReducedBlanking, 3840, 2160, 60)).fits);
    EXPECT_TRUE(DisplayTiming::checkRecordFit(computed(Standard::CvtReducedBlanking2, 3840, 2160, 60)).fits);

    Timing wide = computed(Standard::CvtReducedBlanking2, 1920, 1080, 60);
    // The clock of this mode fits, so the message can only be about the total.
    wide.hTotal = 40000;
    EXPECT_EQ(DisplayTiming::checkRecordFit(wide).message,
              "horizontal total 40000 does not fit the driver's record (0 to 32767)");
    Timing negative = wide;
    // The copy still has the total of 40000, which must be put right first, or two values would be
    // out of range and the message might name the other one.
    negative.hTotal = 2000;
    // The fit check is stricter than toDetailedRecord, which writes a negative position as it
    // stands; here the range starts at 0.
    negative.vSyncWidth = -1;
    EXPECT_EQ(DisplayTiming::checkRecordFit(negative).message,
              "vertical sync width -1 does not fit the driver's record (0 to 32767)");
}

TEST(RecordRates, FollowFromTheStoredClock)
{
    /* 522.614 MHz is stored as 522.61 MHz. */
    const Timing recorded = DisplayTiming::asRecorded(computed(Standard::CvtReducedBlanking2, 3840, 2160, 60));
    EXPECT_EQ(recorded.pixelClockHz, 522610000u);
    EXPECT_EQ(recorded.hSyncPolarity, DisplayTiming::SyncPolarity::Unspecified);
    // The frame is 3920 x 2222 = 8710240 pixels, so the stored 522610000 Hz gives 59.99949 Hz,
    // while the clock before rounding would give 59.99995. The tolerance is narrow enough to tell
    // the two apart.
    EXPECT_NEAR(DisplayTiming::refreshRateHz(recorded), 59.99949, 0.000005);
    EXPECT_NEAR(DisplayTiming::lineRateKHz(recorded), 133.31888, 0.000005);

    /* Interlaced: the frame rate, the one the program writes (1080i: 30). */
    Timing interlaced = computed(Standard::Dmt, 1920, 1080, 60);
    // Half of the mode's 148.5 MHz over the same 2200 x 1125 gives 74250000 / 2475000 = 30 frames
    // a second. The line rate, 74250 / 2200 = 33.75 kHz, needs no regard to fields.
    interlaced.pixelClockHz = 74250000;
    interlaced.interlaced = true;
    EXPECT_DOUBLE_EQ(DisplayTiming::refreshRateHz(interlaced), 30.0);
    EXPECT_DOUBLE_EQ(DisplayTiming::lineRateKHz(interlaced), 33.75);

    // A timing that has not been filled in must give exactly 0 for both rates, not infinity or
    // NaN.
    Timing empty;
    EXPECT_EQ(DisplayTiming::refreshRateHz(empty), 0.0);
    EXPECT_EQ(DisplayTiming::lineRateKHz(empty), 0.0);
}

TEST(ClockText, HasTheDecimalsAskedFor)
{
    // Without a second argument the text has two decimals, the same precision as the record's 10
    // kHz steps. A half rounds up, as it does in the record, so 25.175 becomes 25.18.
    EXPECT_EQ(DisplayTiming::formatClockMHz(522614000), "522.61 MHz");
    EXPECT_EQ(DisplayTiming::formatClockMHz(522614000, 3), "522.614 MHz");
    EXPECT_EQ(DisplayTiming::formatClockMHz(655350000), "655.35 MHz");
    EXPECT_EQ(DisplayTiming::formatClockMHz(25175000, 2), "25.18 MHz");
    EXPECT_EQ(DisplayTiming::formatClockMHz(25175000, 0), "25 MHz");
    // Nine decimals are asked for but six are written, since one Hz is the sixth decimal of a MHz.
    EXPECT_EQ(DisplayTiming::formatClockMHz(1, 9), "0.000001 MHz");
}

TEST(RateText, HasTheDecimalsTheRateHasUpToFour)
{
    // The rate is rounded to four decimals and closing zeros are then dropped, so 119.99999
    // becomes 120.0000 and is written as 120.
    EXPECT_EQ(DisplayTiming::formatRateHz(59.99952), "59.9995 Hz");
    EXPECT_EQ(DisplayTiming::formatRateHz(75.0286), "75.0286 Hz");
    EXPECT_EQ(DisplayTiming::formatRateHz(59.94), "59.94 Hz");
    EXPECT_EQ(DisplayTiming::formatRateHz(60.0), "60 Hz");
    EXPECT_EQ(DisplayTiming::formatRateHz(119.99999), "120 Hz");
}

TEST(Standards, RefuseWhatTheyCannotServeAndSayWhy)
{
    DisplayTiming::TimingOptions video;
    video.videoOptimized = true;
    // The limits are 1 to 32767 for a size and 20 to 1000 Hz for a rate. DMT is a list and not a
    // formula, so it refuses a mode it lacks instead of taking the nearest: 1920x1200 at 59 Hz
    // does not become 60 Hz.
    const struct {
        Standard standard;
        int width;
        int height;
        double rate;
        DisplayTiming::TimingOptions options;
        const char *error;
    } cases[] = {
        {Standard::Cvt, 0, 768, 60, {}, "the width must be 1 to 32767 pixels"},
        {Standard::CvtReducedBlanking, 1024, 40000, 60, {}, "the height must be 1 to 32767 lines"},
        {Standard::CvtReducedBlanking2, 1024, 768, 10, {}, "the refresh rate must be 20 to 1000 Hz"},
        {Standard::Gtf, 1024, 768, 1001, {}, "the refresh rate must be 20 to 1000 Hz"},
        {Standard::Cvt, 1024, 768, 60, video, "only reduced blanking v2 has a video-optimized timing"},
        {Standard::CvtReducedBlanking, 1024, 768, 60, video, "only reduced blanking v2 has a video-optimized timing"},
        {Standard::Dmt, 1000, 700, 60, {}, "DMT defines no 1000x700 at 60 Hz"},
        {Standard::Dmt, 1920, 1200, 59, {}, "DMT defines no 1920x1200 at 59 Hz"},
        {Standard::Dmt, 1920, 1080, 59.94, {}, "DMT names its modes by whole rates; there is no 1920x1080 at 59.94 Hz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        const DisplayTiming::TimingResult result = DisplayTiming::computeTiming(c.standard, c.width, c.height, c.rate,
                                                                                c.options);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
    }
}

/* Whatever mode the driver is asked for: out of range, never a timing. */
TEST(Standards, FormulasRefuseSizesAndRatesOutOfRange)
{
    // Each mode has one bad value beside two good ones, so no refusal can be owed to another
    // value.
    const struct {
        int width;
        int height;
        double rate;
    } modes[] = {{0, 768, 60}, {1024, 0, 60}, {1024, 768, 0}, {1024, 768, -60}, {1024, 768, 100000}, {-8, 768, 60}};
    for (Standard standard : {Standard::Cvt, Standard::Gtf}) {
        for (const auto &mode : modes) {
            SCOPED_TRACE(std::string(DisplayTiming::standardName(standard)) + " " + std::to_string(mode.width) + "x"
                         + std::to_string(mode.height) + "@" + std::to_string(mode.rate));
            EXPECT_FALSE(DisplayTiming::computeTiming(standard, mode.width, mode.height, mode.rate).ok);
        }
    }
}

TEST(Standards, DmtPrefersNormalBlankingAndCarriesPolarities)
{
    // DMT has two modes of this size and rate, so the request alone does not settle which is
    // meant; the horizontal total shows which one was taken.
    const Timing dmt = computed(Standard::Dmt, 1920, 1200, 60);
    EXPECT_EQ(dmt.hTotal, 2592); /* 0x45, not the reduced-blanking 0x44 */
    EXPECT_EQ(dmt.hSyncPolarity, DisplayTiming::SyncPolarity::Negative);
    EXPECT_EQ(dmt.vSyncPolarity, DisplayTiming::SyncPolarity::Positive);
    /* Where only a reduced-blanking mode exists, that is the mode. */
    EXPECT_EQ(computed(Standard::Dmt, 1600, 900, 60).pixelClockHz, 108000000u);
}

TEST(Standards, NamesReadBack)
{
    for (Standard standard :
         {Standard::Cvt, Standard::CvtReducedBlanking, Standard::CvtReducedBlanking2, Standard::Gtf, Standard::Dmt}) {
        Standard read = Standard::Dmt;
        ASSERT_TRUE(DisplayTiming::standardFromName(DisplayTiming::standardName(standard), read));
        EXPECT_EQ(read, standard);
    }
    // The loop would pass with any set of distinct names, so one spelling is fixed here.
    EXPECT_STREQ(DisplayTiming::standardName(Standard::CvtReducedBlanking2), "cvt-rb2");
    Standard unused = Standard::Cvt;
    // A name has to match whole and in its own case: neither capitals nor the tail of cvt-rb2 is
    // accepted.
    EXPECT_FALSE(DisplayTiming::standardFromName("CVT", unused));
    EXPECT_FALSE(DisplayTiming::standardFromName("rb2", unused));
}

TEST(Standards, SuggestTheReducedBlankingWithTheSmallestClock)
{
    // The suggested clocks follow from reduced blanking v2's totals: 2000 x 1111 x 60 is 133320000
    // Hz, below DMT's 148500000, and 2640 x 1525 x 120 is 483120000 Hz. For 7680x4320 the picture
    // alone needs 1990656000 Hz at 60 Hz, so no blanking can bring it within the record.
    const struct {
        Standard refused;
        int width;
        int height;
        int rate;
        bool found;
        Standard suggested;
        uint64_t clockHz;
    } cases[] = {
        {Standard::Gtf, 3840, 2160, 60, true, Standard::CvtReducedBlanking2, 522614000},
        {Standard::Dmt, 1920, 1080, 60, true, Standard::CvtReducedBlanking2, 133320000},
        {Standard::CvtReducedBlanking, 2560, 1440, 120, true, Standard::CvtReducedBlanking2, 483120000},
        /* Nothing smaller than v2; nothing to compare with where DMT has
         * no mode. */
        {Standard::CvtReducedBlanking2, 3840, 2160, 60, false, Standard::CvtReducedBlanking2, 0},
        {Standard::Dmt, 3840, 2160, 60, false, Standard::CvtReducedBlanking2, 0},
        /* Smaller, but still beyond the record. */
        {Standard::Gtf, 7680, 4320, 60, false, Standard::CvtReducedBlanking2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(DisplayTiming::standardName(c.refused)) + " " + std::to_string(c.width) + "x"
                     + std::to_string(c.height));
        const DisplayTiming::SmallerTiming smaller = DisplayTiming::smallerReducedBlanking(c.refused, c.width, c.height,
                                                                                           c.rate);
        EXPECT_EQ(smaller.found, c.found);
        // Where nothing is suggested, the row's standard and clock are only fillers and must not
        // be compared.
        if (!c.found)
            continue;
        EXPECT_EQ(smaller.standard, c.suggested);
        EXPECT_EQ(smaller.timing.pixelClockHz, c.clockHz);
    }
}
