/* SPDX-License-Identifier: MIT */
/*
 * The timing standards drellikctl offers, as the timing library names
 * them. Everything drellikctl asks about a standard (its name, which one
 * an operator's text means, whether the driver computes it, the driver's
 * code for it) goes through here, so that a change in how the library
 * keeps its standards is met in this one place.
 */
#ifndef DRELLIK_CTL_CTLSTANDARDS_H
#define DRELLIK_CTL_CTLSTANDARDS_H

#include "timing/StandardTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CtlStandards {

using DisplayTiming::Standard;

/* What `timing` and `add` use when no --standard is given. */
constexpr Standard kDefault = DisplayTiming::kDefaultStandard;

/* In the table's order, which --help keeps. */
const std::vector<Standard> &offered();

/* "cvt", "cvt-rb", "cvt-rb2", "gtf" or "dmt". */
const char *name(Standard standard);

/* The standard a name means, in any case ("CVT-RB2" too); false for none. */
bool fromName(const std::string &text, Standard &standard);

/* Cvt, Gtf and Dmt: the driver times a mode by its code itself; the
 * reduced-blanking ones Drellik computes and writes as detailed timings. */
bool driverComputes(Standard standard);

/* The driver's code (display/DriverTimingStandard.h) for a standard it computes. */
int32_t driverCode(Standard standard);

} // namespace CtlStandards

#endif
