/* SPDX-License-Identifier: MIT */
/*
 * The text tarnix-vrelsim show prints: what the simulated driver holds,
 * adapter by adapter, with the size of each monitor's EDID and every
 * override's full timing.
 */
#ifndef VRELSIM_SIMREPORT_H
#define VRELSIM_SIMREPORT_H

#include "SimDriver.h"

#include <string>

/* One override or timing on one line: mode, standard, the eight timing
 * values, the clock and the scan type. */
std::string describeOverride(const ModeTimingRecord &record);

std::string describeDriver(const SimDriver &driver);

#endif
