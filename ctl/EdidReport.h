/* SPDX-License-Identifier: MIT */
/*
 * What `drellikctl edid` prints of a monitor's EDID: who it is, the range
 * limits it states and those Drellik holds modes to, its detailed timings
 * (the preferred one first), its CTA-861 formats and what libdisplay-info
 * warned of, as text or as the versioned JSON document that
 * docs/drellikctl-json.md describes.
 */
#ifndef DRELLIK_CTL_EDIDREPORT_H
#define DRELLIK_CTL_EDIDREPORT_H

#include "MonitorEdid.h"

#include <nlohmann/json.hpp>

#include <string>

std::string edidReportText(const MonitorEdid::Monitor &monitor);
nlohmann::ordered_json edidReportJson(const MonitorEdid::Monitor &monitor);

#endif
