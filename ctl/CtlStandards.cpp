/* SPDX-License-Identifier: MIT */
#include "CtlStandards.h"

#include "OverrideTiming.h"

#include <algorithm>
#include <cctype>

namespace CtlStandards {

const std::vector<Standard> &offered()
{
    // The timing library lists no standards of its own yet; these are its
    // enum's values, in its order.
    static const std::vector<Standard> standards{Standard::Cvt, Standard::CvtReducedBlanking,
                                                 Standard::CvtReducedBlanking2, Standard::Gtf, Standard::Dmt};
    return standards;
}

const char *name(Standard standard)
{
    return DisplayTiming::standardName(standard);
}

bool fromName(const std::string &text, Standard &standard)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return DisplayTiming::standardFromName(lower, standard);
}

bool driverComputes(Standard standard)
{
    return standard == Standard::Cvt || standard == Standard::Gtf || standard == Standard::Dmt;
}

int32_t driverCode(Standard standard)
{
    // The driver's codes are keyed by the same names as the timing
    // library's standards.
    return timingStandardFromKey(name(standard));
}

} // namespace CtlStandards
