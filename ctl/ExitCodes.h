/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's exit codes, one per way it can end, so that a deployment
 * script can tell a refused start from a refused write. Documented in the
 * manual page, the --help text and the README; never renumber one.
 */
#ifndef DRELLIK_CTL_EXITCODES_H
#define DRELLIK_CTL_EXITCODES_H

#include "StartupChecks.h"

enum ExitCode : int {
    ExitSuccess = 0,
    ExitCommandFailed = 1,   /* the driver took the command on no display */
    ExitUsage = 2,           /* a bad command line */
    ExitDisplayNotFound = 3, /* apply: no display of that name */
    ExitModeNotKept = 4,     /* apply: switched back, the mode was not kept */
    ExitBadFile = 5,         /* import: the file was refused; export: not written */
    ExitDriverMissing = 10,  /* start-up refusals, in check order */
    ExitDriverUnsupported = 11,
    ExitLibrarySetupFailed = 12,
    ExitNoActiveDisplays = 13,
    ExitNoWorkstationAdapter = 14,
};

inline int exitCodeOf(StartupRefusal refusal)
{
    switch (refusal) {
    case StartupRefusal::None:
        return ExitSuccess;
    case StartupRefusal::DriverMissing:
        return ExitDriverMissing;
    case StartupRefusal::DriverUnsupported:
        return ExitDriverUnsupported;
    case StartupRefusal::LibrarySetupFailed:
        return ExitLibrarySetupFailed;
    case StartupRefusal::NoActiveDisplays:
        return ExitNoActiveDisplays;
    case StartupRefusal::NoWorkstationAdapter:
        return ExitNoWorkstationAdapter;
    }
    return ExitCommandFailed;
}

#endif
