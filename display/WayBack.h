/* SPDX-License-Identifier: MIT */
/*
 * Whether a display can be put back into what it runs now. The switch back
 * after "Keep this mode?" asks the driver for the running mode by its size
 * and rate, so it restores what ran only where that request gives the
 * timing the display runs: a mode the display neither lists nor holds an
 * override of cannot be asked for at all, and an override of the running
 * mode written after the display was set to it would be the timing the
 * switch back gets. Both front ends ask this before they switch.
 */
#ifndef DRELLIK_WAYBACK_H
#define DRELLIK_WAYBACK_H

#include <cstdint>
#include <string>

class TarnixDisplayModeManager;

struct WayBack {
    bool restorable = true;
    std::string problem; /* what cannot be restored, naming the display and its mode */
    std::string advice;  /* what the operator can do first, in words both front ends print */
};

/* For the display at position, with display the name the operator knows
 * it by. Where what runs cannot be read, nothing is claimed: the switch
 * back's own read-back still holds. */
WayBack wayBackOf(TarnixDisplayModeManager &manager, int32_t position, const std::string &display);

#endif
