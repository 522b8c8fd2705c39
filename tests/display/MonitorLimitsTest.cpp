/* SPDX-License-Identifier: MIT */
/* Whether a monitor takes a timing, by its EDID's range limits held as
 * the kernel holds them, on EDIDs the tests build. */
#include "EdidBuilder.h"
#include "MonitorLimits.h"

#include <gtest/gtest.h>

namespace {

using DisplayTiming::Timing;

/* A 1920x1080 line and frame whose rates follow from the clock: 2200 x
 * 1125 at 148.5 MHz is 60 Hz and 67.5 kHz. */
Timing timing1080(uint64_t clockKHz)
{
    return progressiveTiming(1920, 88, 44, 148, 1080, 4, 5, 36, clockKHz);
}

/* CVT reduced blanking v1's 1920x1080 at 60 Hz, of the shape the kernel
 * knows reduced blanking by; v2's, of another shape. */
const Timing kReducedBlanking1080 = progressiveTiming(1920, 48, 32, 80, 1080, 3, 5, 23, 138500);
const Timing kReducedBlanking2_1080 = progressiveTiming(1920, 8, 32, 40, 1080, 17, 8, 6, 133320);

EdidRange rangeOf(int minV, int maxV, int minH, int maxH, int clockMHz, bool cvt, int quartersOff = 0)
{
    EdidRange range = rangeLimits(minV, maxV, minH, maxH, clockMHz);
    range.cvt = cvt;
    range.clockQuartersOff = quartersOff;
    return range;
}

EdidRange withoutReducedBlanking(EdidRange range)
{
    range.reducedBlanking = false;
    return range;
}

enum class Input { Digital, Analog };

struct FitCase {
    const char *name;
    int revision;
    EdidRange range;
    Timing own;      /* the monitor's preferred timing */
    Timing asked;
    const char *problem; /* empty: fits */
    Input input = Input::Digital;
};

constexpr const char *kNoReducedBlanking = "has reduced blanking; the monitor does not take reduced blanking";

const FitCase kFitCases[] = {
    {"Inside", 4, rangeOf(48, 144, 30, 230, 600, true), timing1080(148500), timing1080(297000), ""},
    {"VerticalAbove", 4, rangeOf(48, 120, 30, 230, 600, true), timing1080(148500), timing1080(445500),
     "needs 180 Hz; the monitor takes 48-120 Hz"},
    {"LineRateAbove", 4, rangeOf(48, 200, 30, 160, 600, true), timing1080(148500), timing1080(371250),
     "needs 168.8 kHz; the monitor takes 30-160 kHz"},
    {"VerticalAndLineRate", 4, rangeOf(48, 144, 30, 160, 600, true), timing1080(148500), timing1080(445500),
     "needs 180 Hz; the monitor takes 48-144 Hz; needs 202.5 kHz; the monitor takes 30-160 kHz"},
    {"VerticalBelow", 4, rangeOf(50, 75, 30, 230, 600, true), timing1080(148500), timing1080(118800),
     "needs 48 Hz; the monitor takes 50-75 Hz"},
    /* 59.5 Hz is held as 60, as the kernel rounds. */
    {"RoundedAsTheKernelDoes", 4, rangeOf(60, 75, 30, 230, 600, true), timing1080(148500), timing1080(147263), ""},
    /* The CVT form's clock is exact: 597.75 MHz. */
    {"CvtClockExact", 4, rangeOf(24, 300, 30, 400, 600, true, 9), timing1080(148500), timing1080(598000),
     "needs 598.00 MHz; the monitor takes up to 597.75 MHz"},
    /* 10 MHz steps take 5.001 MHz more, in 1.4's limits-only form and 1.3's. */
    {"CoarseClockLenient", 4, rangeOf(24, 300, 30, 400, 600, false), timing1080(148500), timing1080(605000), ""},
    {"CoarseClockAbove", 4, rangeOf(24, 300, 30, 400, 600, false), timing1080(148500), timing1080(605010),
     "needs 605.01 MHz; the monitor takes up to 605.00 MHz"},
    {"Edid13ClockLenient", 3, rangeOf(24, 120, 30, 140, 150, false), timing1080(148500), timing1080(155000), ""},
    {"Edid13ClockAbove", 3, rangeOf(24, 120, 30, 140, 150, false), timing1080(148500), timing1080(155010),
     "needs 155.01 MHz; the monitor takes up to 155.00 MHz"},
    /* A range that leaves out the monitor's own 76 Hz takes that timing as
     * it is, and is not widened to take what lies near it. */
    {"OwnTimingTaken", 4, rangeOf(50, 75, 30, 80, 170, true), timing1080(188100), timing1080(188100), ""},
    {"OwnTimingWidensNothingNear", 4, rangeOf(50, 75, 30, 80, 170, true), timing1080(188100), timing1080(188000),
     "needs 75.96 Hz; the monitor takes 50-75 Hz; needs 85.5 kHz; the monitor takes 30-80 kHz; needs 188.00 MHz; "
     "the monitor takes up to 170.00 MHz"},
    /* A 48-60 Hz monitor with its own 1080p at 120 Hz takes no other mode
     * at 120 Hz: a box around its own timing would take 1280x1024 at
     * 120 Hz, whose line rate and clock lie inside it. */
    {"OwnTimingWidensNothingElse", 4, rangeOf(48, 60, 30, 140, 300, true), timing1080(297000),
     progressiveTiming(1280, 48, 112, 248, 1024, 1, 3, 38, 215929), "needs 120 Hz; the monitor takes 48-60 Hz"},
    /* Reduced blanking as the kernel holds it: EDID 1.4 by the CVT form's
     * bit, EDID 1.3 by a digital input; v2's shape is not v1's. */
    {"ReducedBlankingWithTheBit", 4, rangeOf(48, 75, 30, 85, 170, true), timing1080(148500), kReducedBlanking1080, ""},
    {"ReducedBlankingWithoutTheBit", 4, withoutReducedBlanking(rangeOf(48, 75, 30, 85, 170, true)), timing1080(148500),
     kReducedBlanking1080, kNoReducedBlanking},
    {"ReducedBlankingLimitsOnly", 4, rangeOf(48, 75, 30, 85, 170, false), timing1080(148500), kReducedBlanking1080,
     kNoReducedBlanking},
    {"ReducedBlankingDigital13", 3, rangeOf(48, 75, 30, 85, 170, false), timing1080(148500), kReducedBlanking1080, ""},
    {"ReducedBlankingAnalog13", 3, rangeOf(48, 75, 30, 85, 170, false), timing1080(148500), kReducedBlanking1080,
     kNoReducedBlanking, Input::Analog},
    {"ReducedBlankingOwnTimingTaken", 3, rangeOf(48, 75, 30, 85, 170, false), kReducedBlanking1080,
     kReducedBlanking1080, "", Input::Analog},
    {"ReducedBlanking2NotTheKernelsShape", 4, rangeOf(48, 75, 30, 85, 170, false), timing1080(148500),
     kReducedBlanking2_1080, ""},
};

class MonitorFit : public testing::TestWithParam<FitCase> {};

TEST_P(MonitorFit, HoldsTheTimingToTheLimits)
{
    const FitCase &c = GetParam();
    EdidBuilder edid;
    if (c.input == Input::Analog)
        edid.analogInput();
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(
        edid.version(c.revision).range(c.range).detailedTiming(c.own).bytes());
    ASSERT_TRUE(read.ok) << read.error;
    const std::optional<MonitorLimits::Limits> limits = MonitorLimits::limitsOf(read.monitor);
    ASSERT_TRUE(limits.has_value());
    const MonitorLimits::Fit fit = MonitorLimits::checkFit(read.monitor, *limits, c.asked);
    EXPECT_EQ(fit.problem, c.problem);
    EXPECT_EQ(fit.fits, std::string(c.problem).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorFit, testing::ValuesIn(kFitCases),
                         [](const testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

TEST(MonitorLimits, OwnTimingIsTakenOutsideTheStatedRange)
{
    const Timing own = timing1080(188100); /* 76 Hz on a 50-75 Hz range */
    const MonitorEdid::ReadResult read =
        MonitorEdid::readEdid(EdidBuilder().range(rangeOf(50, 75, 30, 80, 170, true)).detailedTiming(own).bytes());
    ASSERT_TRUE(read.ok) << read.error;
    const MonitorLimits::Limits limits = *MonitorLimits::limitsOf(read.monitor);
    EXPECT_TRUE(MonitorLimits::checkFit(read.monitor, limits, own).fits);
    EXPECT_EQ(MonitorLimits::takesText(limits), "the monitor takes 50-75 Hz, 30-80 kHz, up to 170.00 MHz");
    EXPECT_TRUE(limits.leniency.empty());
}

TEST(MonitorLimits, NoneWithoutRangeLimits)
{
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(EdidBuilder().detailedTiming(timing1080(148500)).bytes());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_FALSE(MonitorLimits::limitsOf(read.monitor).has_value());
}

} // namespace
