/* SPDX-License-Identifier: MIT */
/*
 * The checks every front end runs before it touches the driver, in the
 * one order that keeps the library unloaded until its version passes:
 * file version, library, displays, workstation adapter. The dialog shows
 * the refusal in a message box, drellikctl on stderr with an exit code of
 * its own per refusal; the texts are the same.
 */
#ifndef DRELLIK_STARTUPCHECKS_H
#define DRELLIK_STARTUPCHECKS_H

#include <cstdint>

class TarnixDisplayModeManager;

/* The oldest display library file version the program works with,
 * 6.14.10.1050: major and minor in the upper half, build and revision in
 * the lower half. */
constexpr int64_t kMinimumDriverVersion = 0x0006000E000A041ALL;

/* The first check that failed, in check order; None when all passed. */
enum class StartupRefusal {
    None,
    DriverMissing,
    DriverUnsupported,
    LibrarySetupFailed,
    NoActiveDisplays,
    NoWorkstationAdapter,
};

/* Runs the checks on a manager that has opened nothing yet. On None the
 * library is open and the display list built. */
StartupRefusal runStartupChecks(TarnixDisplayModeManager &manager);

/* The operator's text for a refusal; empty for None. */
const char *startupRefusalText(StartupRefusal refusal);

#endif
