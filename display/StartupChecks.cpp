// SPDX-License-Identifier: MIT
#include "StartupChecks.h"

#include "TarnixDisplayModeManager.h"

// Decides whether the program may go on, and stops at the first check that fails. Each step rests
// on the one before: the version is read from the file alone, initialize opens the library,
// enumerateDisplays needs it open, and isWorkstationAdapter reads the list that enumeration built.
// startupRefusalText turns the result into the operator's message.
StartupRefusal runStartupChecks(TarnixDisplayModeManager &manager)
{
    // Signed on purpose: the driver's own tools compare the version this way.
    const auto version = static_cast<int64_t>(queryDriverVersion());
    // Zero is also below the minimum, so without this test first a missing library would be
    // reported as an unsupported one.
    if (version == 0)
        return StartupRefusal::DriverMissing;
    // The message names the driver package; the test uses the file version only.
    if (version < kMinimumDriverVersion)
        return StartupRefusal::DriverUnsupported;
    if (!manager.initialize())
        return StartupRefusal::LibrarySetupFailed;
    if (manager.enumerateDisplays() <= 0)
        return StartupRefusal::NoActiveDisplays;
    if (!manager.isWorkstationAdapter())
        return StartupRefusal::NoWorkstationAdapter;
    return StartupRefusal::None;
}

const char *startupRefusalText(StartupRefusal refusal)
{
    switch (refusal) {
    case StartupRefusal::None:
        return "";
    case StartupRefusal::DriverMissing:
        return "Could not open Vrel.\nMake sure the driver is installed correctly.";
    case StartupRefusal::DriverUnsupported:
        return "The installed driver is not supported!\nPlease install 8.634 or higher.";
    case StartupRefusal::LibrarySetupFailed:
        return "Failed to setup Vrel!";
    case StartupRefusal::NoActiveDisplays:
        return "No active displays detected!";
    case StartupRefusal::NoWorkstationAdapter:
        return "No Workstation Adapter found!";
    }
    // Reached only by a value outside the enumerators; as the switch has no default, a compiler
    // can warn when a new enumerator lacks a text.
    return "";
}
