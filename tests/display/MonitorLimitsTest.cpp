/* SPDX-License-Identifier: MIT */
/* Whether a monitor takes a timing, by its EDID's range limits and the
 * kernel's leniency, on EDIDs the tests build. */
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

EdidRange rangeOf(int minV, int maxV, int minH, int maxH, int clockMHz, bool cvt, int quartersOff = 0)
{
    EdidRange range = rangeLimits(minV, maxV, minH, maxH, clockMHz);
    range.cvt = cvt;
    range.clockQuartersOff = quartersOff;
    return range;
}

struct FitCase {
    const char *name;
    int revision;
    EdidRange range;
    Timing own;      /* the monitor's preferred timing */
    Timing asked;
    const char *problem; /* empty: fits */
};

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
    /* A range that leaves out the monitor's own 76 Hz is widened to it. */
    {"OwnTimingWidens", 4, rangeOf(50, 75, 30, 80, 170, true), timing1080(188100), timing1080(188000), ""},
    {"OwnTimingWidensNoFurther", 4, rangeOf(50, 75, 30, 80, 170, true), timing1080(188100), timing1080(193000),
     "needs 77.98 Hz; the monitor takes 50-76 Hz; needs 87.7 kHz; the monitor takes 30-86 kHz; needs 193.00 MHz; "
     "the monitor takes up to 188.10 MHz"},
};

class MonitorFit : public testing::TestWithParam<FitCase> {};

TEST_P(MonitorFit, HoldsTheTimingToTheLimits)
{
    const FitCase &c = GetParam();
    const MonitorEdid::ReadResult read =
        MonitorEdid::readEdid(EdidBuilder().version(c.revision).range(c.range).detailedTiming(c.own).bytes());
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
    EXPECT_EQ(MonitorLimits::takesText(limits), "the monitor takes 50-76 Hz, 30-86 kHz, up to 188.10 MHz");
    ASSERT_EQ(limits.leniency.size(), 1u);
}

TEST(MonitorLimits, NoneWithoutRangeLimits)
{
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(EdidBuilder().detailedTiming(timing1080(148500)).bytes());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_FALSE(MonitorLimits::limitsOf(read.monitor).has_value());
}

} // namespace
