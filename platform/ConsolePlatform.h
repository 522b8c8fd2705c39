/* SPDX-License-Identifier: MIT */
/*
 * The console services drellikctl needs beyond standard streams: one line
 * of the operator's answer, waited for no longer than a deadline, because
 * an operator whose screen went dark after a mode switch cannot answer;
 * and the interrupts (Ctrl-C, Ctrl-\, a termination request, a dropped
 * session) held off while a display runs a mode nobody confirmed, so that
 * it can be switched back before the process ends.
 *
 * In the platform layer: one implementation per system.
 */
#ifndef DRELLIK_CONSOLEPLATFORM_H
#define DRELLIK_CONSOLEPLATFORM_H

#include <string>

namespace ConsolePlatform {

enum class LineWait {
    Line,        /* a line arrived (without its line end) */
    EndOfInput,  /* standard input ended before any character */
    TimedOut,    /* no complete line within the time */
    Interrupted, /* an interrupt came first (see holdInterrupts) */
};

/* Reads one line from standard input, waiting at most timeoutSeconds
 * (at least 1) in all. Text after the line end stays unread where the
 * system allows it. */
LineWait readLine(int timeoutSeconds, std::string &line);

/* From now on SIGINT, SIGQUIT, SIGTERM and SIGHUP (on Windows Ctrl-C,
 * Ctrl-Break and the console closing) no longer end the process: the first
 * one is recorded and ends a readLine wait, and the caller ends the
 * process itself once it has put the display back. A closed pipe (SIGPIPE)
 * no longer ends it either: the write that met it fails. */
void holdInterrupts();

/* The exit status the first interrupt since holdInterrupts calls for,
 * 128 + the signal's number; 0 when none came. */
int interruptExitStatus();

/* Says the process has put things back and is about to end: on Windows a
 * closing console waits for this, since the system ends the process as
 * soon as its handler returns. */
void interruptHandled();

#ifdef _WIN32
/* The routine holdInterrupts registers with the console, called as the
 * system calls it with an event (CTRL_C_EVENT, CTRL_BREAK_EVENT,
 * CTRL_CLOSE_EVENT, ...): for tests of the events no test can make the
 * system send. True when the event was taken. */
bool handleConsoleEvent(unsigned long event);
#endif

} // namespace ConsolePlatform

#endif
