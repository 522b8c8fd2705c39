// SPDX-License-Identifier: MIT
#include "ConsolePlatform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace ConsolePlatform {

namespace {

volatile sig_atomic_t caughtSignal = 0;
/* A byte is written here on an interrupt, so that a poll on standard
 * input wakes for it too. */
int wakePipe[2] = {-1, -1};

void recordInterrupt(int signal)
{
    const int savedErrno = errno;
    if (caughtSignal == 0)
        caughtSignal = signal;
    if (wakePipe[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

void holdInterrupts()
{
    if (wakePipe[0] < 0 && ::pipe(wakePipe) == 0) {
        for (int fd : wakePipe)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    }
    struct sigaction action {};
    action.sa_handler = recordInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // A reader gone from the other end of a pipe must not end the process
    // while a display runs a mode nobody confirmed: the write fails instead,
    // and the question it carried counts as not answered.
    ::signal(SIGPIPE, SIG_IGN);
}

int interruptExitStatus()
{
    return caughtSignal == 0 ? 0 : 128 + int(caughtSignal);
}

void interruptHandled() {}

LineWait readLine(int timeoutSeconds, std::string &line)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds < 1 ? 1 : timeoutSeconds);
    line.clear();
    for (;;) {
        if (caughtSignal != 0)
            return LineWait::Interrupted;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return LineWait::TimedOut;
        pollfd inputs[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        const int ready = ::poll(inputs, wakePipe[0] < 0 ? 1 : 2, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0 ? LineWait::TimedOut : LineWait::EndOfInput;
        if (inputs[0].revents == 0)
            continue; // the wake pipe: the loop's first check answers it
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
