// SPDX-License-Identifier: MIT
#include "ConsolePlatform.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace ConsolePlatform {

LineWait readLine(int timeoutSeconds, std::string &line)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds < 1 ? 1 : timeoutSeconds);
    line.clear();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return LineWait::TimedOut;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0 ? LineWait::TimedOut : LineWait::EndOfInput;
        // One byte at a time, so nothing after the line is taken from the
        // stream; an answer is a few bytes.
        char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return line.empty() ? LineWait::EndOfInput : LineWait::Line;
        if (byte == '\n')
            return LineWait::Line;
        line += byte;
    }
}

} // namespace ConsolePlatform
