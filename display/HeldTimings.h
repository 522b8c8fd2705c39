/* SPDX-License-Identifier: MIT */
/*
 * The timings the driver took for the displays that refused a write: what
 * a refusal's hint (RefusalHint.h) compares with, and the override a
 * display holds for a mode. Apart from the hint so that what computes
 * texts links no driver access.
 */
#ifndef DRELLIK_HELDTIMINGS_H
#define DRELLIK_HELDTIMINGS_H

#include "TarnixDisplayModeManager.h"
#include "timing/Timing.h"

#include <vector>

/* The timings of the overrides held by the displays that refused a
 * write: displays[i] is the display whose outcome writes[i] is. */
std::vector<DisplayTiming::Timing> timingsHeldByRefusers(const TarnixDisplayModeManager &manager,
                                                         const std::vector<int> &displays,
                                                         const OverrideWrites &writes);

/* The override the display at index holds for the mode, of any standard
 * (the driver holds one override per mode); null for none. */
const ModeTimingRecord *heldOverride(const TarnixDisplayModeManager &manager, int index, int32_t width, int32_t height,
                                     int32_t refreshRate);

#endif
