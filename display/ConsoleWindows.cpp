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

/* What the reader thread hands over; shared, because a reader still
 * blocked when the time is up outlives the call. */
struct PendingLine {
    std::mutex mutex;
    std::condition_variable done;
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
    std::lock_guard<std::mutex> lock(pending->mutex);
    pending->text = text;
    pending->result = result;
    pending->finished = true;
    pending->done.notify_all();
}

} // namespace

/* Neither a pipe nor a console handle can be waited on for one whole line
 * with a time limit, so a thread reads and this one waits for it. A
 * reader that is still blocked at the deadline is left behind; the caller
 * ends the process soon after. */
LineWait readLine(int timeoutSeconds, std::string &line)
{
    auto pending = std::make_shared<PendingLine>();
    std::thread reader(readInto, pending);
    std::unique_lock<std::mutex> lock(pending->mutex);
    const bool finished = pending->done.wait_for(lock, std::chrono::seconds(timeoutSeconds < 1 ? 1 : timeoutSeconds),
                                                 [&] { return pending->finished; });
    lock.unlock();
    if (!finished) {
        reader.detach();
        line.clear();
        return LineWait::TimedOut;
    }
    reader.join();
    line = pending->text;
    return pending->result;
}

} // namespace ConsolePlatform
