/* SPDX-License-Identifier: MIT */
/*
 * A computed timing against the one edid-decode printed, member by member.
 */
#ifndef DRELLIK_TESTS_TIMING_SAMETIMING_H
#define DRELLIK_TESTS_TIMING_SAMETIMING_H

#include "EdidDecode.h"

#include "timing/Timing.h"

/* Every member: totals, sync starts and widths, polarities, the clock to
 * the Hz edid-decode prints. A timing here, as in the driver's record,
 * counts the borders (DMT's 640x480 modes have them) into its blanking,
 * and an interlaced one counts the frame: two fields, each half a line
 * longer than edid-decode's porches and sync, which are a field's, where
 * edid-decode gives the half line. */
void expectSameTiming(const DisplayTiming::Timing &ours, const ReferenceTiming &reference);

#endif
