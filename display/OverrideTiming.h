/* SPDX-License-Identifier: MIT */
/*
 * An override record's full timing as the operator reads it: the tooltip
 * of an override in the dialog's tree and drellikctl's list print the
 * same text, and drellikctl's JSON and command line use the same names
 * for the timing standards.
 */
#ifndef DRELLIK_OVERRIDETIMING_H
#define DRELLIK_OVERRIDETIMING_H

#include "VrelInterface.h"
#include "timing/Timing.h"

#include <cstdint>
#include <string>

/* "cvt", "gtf", "dmt", "detailed", "remove"; empty for any other code. */
std::string timingStandardKey(int32_t timingStandard);
/* The code of such a key, or 0 when the key names none. */
int32_t timingStandardFromKey(const std::string &key);

/* Totals, displayed sizes, sync positions and widths on two lines, as
 * the report shows a display's current timing. */
std::string timingText(const DisplayTiming::Timing &timing);

/* Standard, totals, sync positions and widths, pixel clock and interlace,
 * on three lines, and on a fourth the refresh rate the clock gives, with
 * its decimals (59.9995 Hz), when the record has a clock and totals. */
std::string overrideTimingText(const ModeTimingRecord &record);

#endif
