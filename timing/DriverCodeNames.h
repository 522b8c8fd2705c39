/* SPDX-License-Identifier: MIT */
/*
 * The words for the codes of the driver's ModeTimingRecord::timingStandard,
 * as drellikctl's JSON documents, override files and texts, the dialog's
 * tooltips and the simulated driver's topology write them: a standard the
 * driver computes by its row of StandardTable, and the record's own codes
 * for a detailed timing and for a removal.
 */
#ifndef DRELLIK_TIMING_DRIVERCODENAMES_H
#define DRELLIK_TIMING_DRIVERCODENAMES_H

#include <cstdint>
#include <string>
#include <vector>

namespace DisplayTiming {

/* "cvt", "gtf", "dmt", "detailed", "remove"; empty for any other code. */
std::string timingStandardKey(int32_t timingStandard);
/* The code of such a key, or 0 when the key names none. */
int32_t timingStandardFromKey(const std::string &key);

/* "CVT", "GTF", "DMT", "Detailed", "Remove"; empty for any other code. */
std::string timingStandardLabel(int32_t timingStandard);

/* The keys an override can be kept with, the driver's standards first:
 * "cvt", "gtf", "dmt" and "detailed" (a removal is no override). */
std::vector<std::string> overrideKeys();
/* The code of such a key; false for any other key. */
bool overrideCodeFromKey(const std::string &key, int32_t &code);
/* Those keys for a refusal: "cvt", "gtf", "dmt" or "detailed", quoted. */
std::string overrideKeysText();

} // namespace DisplayTiming

#endif
