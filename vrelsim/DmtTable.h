/* SPDX-License-Identifier: MIT */
/*
 * The simulated driver's DMT modes are the timing library's table; these
 * names let the driver code use it with its own SimTiming.
 */
#ifndef VRELSIM_DMTTABLE_H
#define VRELSIM_DMTTABLE_H

#include "SimTiming.h"

#include "timing/DmtTable.h"

using DisplayTiming::DmtMode;
using DisplayTiming::dmtModes;
using DisplayTiming::findDmtMode;
using DisplayTiming::findDmtModeById;

SimTiming dmtModeTiming(const DmtMode &mode);

#endif
