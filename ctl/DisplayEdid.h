/* SPDX-License-Identifier: MIT */
/*
 * Where `drellikctl edid DISPLAY` gets a display's monitor EDID: the one
 * place that asks the system for it, so that the platform's answer is
 * wired in here and nowhere else.
 */
#ifndef DRELLIK_CTL_DISPLAYEDID_H
#define DRELLIK_CTL_DISPLAYEDID_H

#include "DisplaySnapshot.h"

#include <cstdint>
#include <string>
#include <vector>

/* The EDID bytes of the display's monitor, as the system gives them; false
 * with why when it gives none. */
bool displayEdidBytes(const DisplaySnapshot &display, std::vector<uint8_t> &bytes, std::string &why);

enum class DisplayEdidLookup {
    NoSuchDisplay, /* no driver to ask, or no display of that name: the name is a file's */
    Read,
    NotGiven,
};

/* The EDID of the display named exactly so, when the driver starts and
 * lists one; why, when its monitor gives none. */
DisplayEdidLookup edidOfNamedDisplay(const std::string &name, std::vector<uint8_t> &bytes, std::string &why);

#endif
