/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's exit codes, one per way it can end, so that a deployment
 * script can tell a refused start from a refused write. kExitCodes is the
 * one home of each code's meaning: --help prints it, and a test holds the
 * manual page and the README to it. Never renumber a code.
 */
#ifndef DRELLIK_CTL_EXITCODES_H
#define DRELLIK_CTL_EXITCODES_H

#include "StartupChecks.h"

#include <string>

enum ExitCode : int {
    ExitSuccess = 0,
    ExitCommandFailed = 1,
    ExitUsage = 2,
    ExitDisplayNotFound = 3,
    ExitModeNotKept = 4,
    ExitBadFile = 5,
    ExitNotHeld = 6,
    ExitBusy = 7,
    ExitNotCompliant = 8,
    ExitNotSwitchedBack = 9,
    ExitDriverMissing = 10, /* start-up refusals, in check order */
    ExitDriverUnsupported = 11,
    ExitLibrarySetupFailed = 12,
    ExitNoActiveDisplays = 13,
    ExitNoWorkstationAdapter = 14,
    ExitModeAbsent = 15,
    ExitPartlyDone = 16,
    ExitBadEdid = 17,
    ExitOutsideMonitor = 18,
    ExitNoWayBack = 19,
    ExitInterrupted = 128, /* plus the signal's number */
};

struct ExitCodeMeaning {
    ExitCode code;
    const char *meaning;
};

/* In the order of the codes; the start-up refusals quote the dialog's
 * message, which the program prints. */
constexpr ExitCodeMeaning kExitCodes[] = {
    {ExitSuccess, "Done."},
    {ExitCommandFailed,
     "The driver took the command on no display; timing: the record cannot hold the timing (in every output "
     "form); apply: the display did not run the mode as asked and runs, as read back, the mode it ran before."},
    {ExitUsage, "Bad command line, a malformed modeline, or a mode the standard gives no timing for."},
    {ExitDisplayNotFound, "No display of that name (the names of the displays there are listed)."},
    {ExitModeNotKept, "apply: the mode was not kept and the display runs, as read back, the mode it ran before."},
    {ExitBadFile,
     "A file or stream could not be read or written (the system's reason is printed): import and check "
     "refused their file and nothing was written; export left an earlier file of that name unchanged; "
     "a command's output was lost."},
    {ExitNotHeld, "remove: no display holds an override of that mode; nothing was written."},
    {ExitBusy,
     "The displays' lock could not be had: another drellikctl or Drellik held it for longer than --wait "
     "allows (its command is named), or its file cannot be opened; nothing was written."},
    {ExitNotCompliant,
     "check: a display lacks an override the file lists, holds one it does not list (--exact), or "
     "is missing (--match-names); what differs is printed."},
    {ExitNotSwitchedBack,
     "apply: the display could not be switched back and runs a mode nobody confirmed (both modes are "
     "printed); apply a mode it can take."},
    {ExitDriverMissing, "\"Could not open Vrel.\" (no display library file version)."},
    {ExitDriverUnsupported, "\"The installed driver is not supported!\""},
    {ExitLibrarySetupFailed, "\"Failed to setup Vrel!\""},
    {ExitNoActiveDisplays, "\"No active displays detected!\""},
    {ExitNoWorkstationAdapter, "\"No Workstation Adapter found!\""},
    {ExitModeAbsent,
     "apply: the display neither holds an override of that mode nor lists it among its modes; nothing was "
     "switched."},
    {ExitPartlyDone,
     "import, add: written to some displays and not to others; what was not (refused, outside its monitor's "
     "limits, no room, or no display of that name here) is printed."},
    {ExitBadEdid, "edid: the EDID (a file, standard input or a display's monitor) is malformed or missing; what is wrong is printed."},
    {ExitOutsideMonitor, "timing, add, import, apply: the monitor's EDID says it does not take the mode (the numbers are printed), on every display it was for; nothing was written or switched; --force writes it all the same."},
    {ExitNoWayBack,
     "apply: the switch back could not restore what the display runs (a mode it neither lists nor holds an "
     "override of, or an override of its running mode with another timing); nothing was switched; --force "
     "switches all the same."},
    {ExitInterrupted,
     "apply: interrupted by signal n (Ctrl-C 130, Ctrl-\\ 131, SIGTERM 143, SIGHUP 129; on Windows Ctrl-C "
     "130, Ctrl-Break 149, the console closing 129); the display was switched back first, as read back."},
};

/* The list of codes for --help: a line each, the last as 128+n. */
std::string exitCodesHelp();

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
