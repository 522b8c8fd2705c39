/* SPDX-License-Identifier: MIT */
/*
 * An override record's full timing as the operator reads it: the tooltip
 * of an override in the dialog's tree and drellikctl's list print the
 * same text.
 */
#ifndef DRELLIK_OVERRIDETIMING_H
#define DRELLIK_OVERRIDETIMING_H

#include "VrelInterface.h"
#include "timing/DriverCodeNames.h"
#include "timing/Timing.h"

#include <cstdint>
#include <string>

/* The names of a record's standard code, from the standards' table. */
using DisplayTiming::timingStandardFromKey;
using DisplayTiming::timingStandardKey;

/* Totals, displayed sizes, sync positions and widths on two lines, as
 * the report shows a display's current timing. */
std::string timingText(const DisplayTiming::Timing &timing);

/* Standard, totals, sync positions and widths, pixel clock and interlace,
 * on three lines, and on a fourth the refresh rate the clock gives, with
 * its decimals (59.9995 Hz), when the record has a clock and totals. */
std::string overrideTimingText(const ModeTimingRecord &record);

#endif
