/* SPDX-License-Identifier: MIT */
#include "ConsolePlatform.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ConsolePlatform {

namespace {

/* The numbers a POSIX shell would report for the same interrupts. */
constexpr int kHangUpSignal = 1;
constexpr int kInterruptSignal = 2;
constexpr int kBreakSignal = 21;

/* How long a closing console lets the process put the display back; the
 * system ends it a few seconds after the event, whatever it does. */
constexpr DWORD kCloseGraceMilliseconds = 4500;

/* What the reader thread and the console handler hand over. Never freed:
 * a reader still blocked when the process ends outlives every static. */
struct ConsoleState {
    std::mutex mutex;
    std::condition_variable changed;
    int signal = 0;
    bool handled = false;
};

ConsoleState &state()
{
    static ConsoleState *shared = new ConsoleState;
    return *shared;
}

struct PendingLine {
    bool finished = false;
    LineWait result = LineWait::EndOfInput;
    std::string text;
};

void readInto(const std::shared_ptr<PendingLine> &pending)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string text;
    LineWait result = LineWait::EndOfInput;
    for (;;) {
        char byte = 0;
        DWORD got = 0;
        if (!ReadFile(input, &byte, 1, &got, nullptr) || got == 0) {
            result = text.empty() ? LineWait::EndOfInput : LineWait::Line;
            break;
        }
        if (byte == '\n') {
            result = LineWait::Line;
            break;
        }
        if (byte != '\r')
            text += byte;
    }
    ConsoleState &shared = state();
    std::lock_guard<std::mutex> lock(shared.mutex);
    pending->text = text;
    pending->result = result;
    pending->finished = true;
    shared.changed.notify_all();
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
        signal = kInterruptSignal;
        break;
    case CTRL_BREAK_EVENT:
        signal = kBreakSignal;
        break;
    case CTRL_CLOSE_EVENT:
        signal = kHangUpSignal;
        break;
    default:
        return FALSE;
    }
    ConsoleState &shared = state();
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (shared.signal == 0)
        shared.signal = signal;
    shared.changed.notify_all();
    // The process ends when this returns from a closing console: hold it
    // until the display is back.
    if (event == CTRL_CLOSE_EVENT)
        shared.changed.wait_for(lock, std::chrono::milliseconds(kCloseGraceMilliseconds),
                                [&] { return shared.handled; });
    return TRUE;
}

} // namespace

void holdInterrupts()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool handleConsoleEvent(unsigned long event)
{
    return onConsoleEvent(event) != FALSE;
}

int interruptExitStatus()
{
    ConsoleState &shared = state();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.signal == 0 ? 0 : 128 + shared.signal;
}

void interruptHandled()
{
    ConsoleState &shared = state();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.handled = true;
    shared.changed.notify_all();
}

/* Neither a pipe nor a console handle can be waited on for one whole line
 * with a time limit, so a thread reads and this one waits for it, or for
 * an interrupt. A reader that is still blocked at the end is left behind;
 * the caller ends the process soon after. */
LineWait readLine(int timeoutSeconds, std::string &line)
{
    ConsoleState &shared = state();
    auto pending = std::make_shared<PendingLine>();
    std::unique_lock<std::mutex> lock(shared.mutex);
    line.clear();
    if (shared.signal != 0)
        return LineWait::Interrupted;
    std::thread reader(readInto, pending);
    const bool ended = shared.changed.wait_for(lock, std::chrono::seconds(timeoutSeconds < 1 ? 1 : timeoutSeconds),
                                               [&] { return pending->finished || shared.signal != 0; });
    if (!pending->finished) {
        lock.unlock();
        reader.detach();
        return ended ? LineWait::Interrupted : LineWait::TimedOut;
    }
    lock.unlock();
    reader.join();
    line = pending->text;
    return pending->result;
}

} // namespace ConsolePlatform
