/* SPDX-License-Identifier: MIT */
/*
 * The card the simulated driver drives when no configuration names one.
 */
#ifndef VRELSIM_SIMBUILTINTOPOLOGY_H
#define VRELSIM_SIMBUILTINTOPOLOGY_H

#include "SimTopology.h"

/* Two active heads of one workstation adapter, each with one monitor, and
 * two inactive adapter records. */
SimTopology defaultTopology();

#endif
