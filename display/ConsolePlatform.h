/* SPDX-License-Identifier: MIT */
/*
 * The console services drellikctl needs beyond standard streams: one line
 * of the operator's answer, waited for no longer than a deadline, because
 * an operator whose screen went dark after a mode switch cannot answer.
 *
 * Part of the platform layer: one implementation per system.
 */
#ifndef DRELLIK_CONSOLEPLATFORM_H
#define DRELLIK_CONSOLEPLATFORM_H

#include <string>

namespace ConsolePlatform {

enum class LineWait {
    Line,       /* a line arrived (without its line end) */
    EndOfInput, /* standard input ended before any character */
    TimedOut,   /* no complete line within the time */
};

/* Reads one line from standard input, waiting at most timeoutSeconds
 * (at least 1) in all. Text after the line end stays unread where the
 * system allows it. */
LineWait readLine(int timeoutSeconds, std::string &line);

} // namespace ConsolePlatform

#endif
