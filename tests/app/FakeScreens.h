/* SPDX-License-Identifier: MIT */
/*
 * Building displays in the fake display library for the main dialog's
 * tests.
 */
#ifndef DRELLIK_FAKESCREENS_H
#define DRELLIK_FAKESCREENS_H

#include <cstdint>
#include <string>

class FakeDisplayLibrary;

/* One adapter with one display running width x height @ refresh rate,
 * with no current timing; the adapter's index is also its display's. */
void addScreen(FakeDisplayLibrary &fake, int32_t adapterIndex, const std::string &adapterName,
               const std::string &deviceName, const std::string &monitorName, int32_t width, int32_t height,
               int32_t refreshRate);

/* Sets the current timing of an adapter's display from the eight values. */
void setCurrentTiming(FakeDisplayLibrary &fake, int32_t adapterIndex, int16_t hTotal, int16_t hDisplay,
                      int16_t hSyncStart, int16_t hSyncWidth, int16_t vTotal, int16_t vDisplay, int16_t vSyncStart,
                      int16_t vSyncWidth);

#endif
