/* SPDX-License-Identifier: MIT */
#include "CtlStandards.h"

#include "timing/StandardTable.h"

#include <algorithm>
#include <cctype>

namespace CtlStandards {

// Thin layer over the timing library's table of standards, so callers in ctl never touch its rows.
// The list is copied out of the table on the first call and shared by reference afterwards; the
// other functions pass straight through.
const std::vector<Standard> &offered()
{
    static const std::vector<Standard> standards = [] {
        std::vector<Standard> all;
        for (const DisplayTiming::StandardRow &row : DisplayTiming::standardRows())
            all.push_back(row.standard);
        return all;
    }();
    return standards;
}

const char *name(Standard standard)
{
    return DisplayTiming::standardName(standard);
}

bool fromName(const std::string &text, Standard &standard)
{
    std::string lower = text;
    // std::tolower is undefined for a negative char, hence the unsigned char parameter for bytes
    // above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return DisplayTiming::standardFromName(lower, standard);
}

bool driverComputes(Standard standard)
{
    return DisplayTiming::standardRow(standard).computedByDriver();
}

int32_t driverCode(Standard standard)
{
    return DisplayTiming::driverCode(standard);
}

} // namespace CtlStandards
