/* SPDX-License-Identifier: MIT */
/*
 * An operator's Ctrl-C or Ctrl-Break for the Windows tests:
 *
 *   console-event EVENT TEXT PROGRAM [ARGUMENT...]
 *
 * runs PROGRAM on a console of its own and, once its standard output
 * shows TEXT, sends EVENT (as Windows numbers it: 0 Ctrl-C, 1 Ctrl-Break)
 * to every process on that console, as the keys do. Then it passes on what PROGRAM wrote and ends with its exit
 * code; with 125 when the event could not be sent (PROGRAM's input is
 * closed then, so that it ends).
 *
 * A console of its own keeps the event from whatever runs the test. A new
 * process group would not do: Windows starts one with Ctrl-C ignored, and
 * a program only takes Ctrl-C there if it turns it back on itself.
 */
#include "CtlProcess.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kEventNotSent = 125;

/* This program stays to report: it takes the event and does nothing. */
BOOL WINAPI ignoreEvent(DWORD)
{
    return TRUE;
}

void put(std::FILE *stream, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string event = argc > 1 ? argv[1] : "";
    if (argc < 4 || (event != std::to_string(CTRL_C_EVENT) && event != std::to_string(CTRL_BREAK_EVENT))) {
        std::fprintf(stderr, "usage: console-event %d|%d TEXT PROGRAM [ARGUMENT...]\n", CTRL_C_EVENT, CTRL_BREAK_EVENT);
        return 2;
    }
    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "console-event: no console of its own (error %lu)\n", GetLastError());
        return kEventNotSent;
    }
    SetConsoleCtrlHandler(ignoreEvent, TRUE);
    // Whoever started this one may have left Ctrl-C ignored, and PROGRAM
    // would inherit that.
    SetConsoleCtrlHandler(nullptr, FALSE);

    CtlProcess program(argv[3], std::vector<std::string>(argv + 4, argv + argc));
    if (!program.started()) {
        std::fprintf(stderr, "console-event: could not start %s\n", argv[3]);
        return kEventNotSent;
    }
    bool sent = false;
    if (program.waitForOutput(argv[2])) {
        sent = GenerateConsoleCtrlEvent(DWORD(std::stoul(event)), 0) != 0;
        if (!sent)
            std::fprintf(stderr, "console-event: event %s not sent (error %lu)\n", event.c_str(), GetLastError());
    } else {
        std::fprintf(stderr, "console-event: the output ended without \"%s\"\n", argv[2]);
    }
    if (!sent)
        program.closeInput();
    const CtlResult result = program.finish();
    put(stdout, result.out);
    put(stderr, result.err);
    return sent ? result.exitCode : kEventNotSent;
}
