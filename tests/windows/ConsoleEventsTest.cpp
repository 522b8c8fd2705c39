/* SPDX-License-Identifier: MIT */
/*
 * The console's events as drellikctl's handler takes them, called as the
 * system calls it: Wine sends a console's processes Ctrl-C (the drellikctl
 * tests send it that way) but not Ctrl-Break, and a headless test has no
 * console window to close. Each case runs in a process of its own, since
 * a process keeps the first interrupt.
 */
#include "ConsolePlatform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

struct ConsoleEvent {
    const char *name;
    DWORD event;
    int exitStatus; /* the status the process ends with */
};

class ConsoleEvents : public testing::TestWithParam<ConsoleEvent> {};

/* Delivers the event while readLine waits on an input nobody writes, and
 * ends the process with the status the interrupt calls for; 1 when the
 * handler did not take the event or the wait did not end for it. */
[[noreturn]] void exitAfter(DWORD event)
{
    ConsolePlatform::holdInterrupts();
    HANDLE input = nullptr;
    HANDLE writer = nullptr;
    if (!CreatePipe(&input, &writer, nullptr, 0) || !SetStdHandle(STD_INPUT_HANDLE, input))
        std::exit(1);
    bool taken = false;
    // The system calls the handler on a thread of its own; a closing
    // console's call returns only once the process says it is done. An
    // event the handler leaves is answered with a line instead, so that
    // the wait ends either way.
    std::thread console([&] {
        taken = ConsolePlatform::handleConsoleEvent(event);
        DWORD written = 0;
        if (!taken)
            WriteFile(writer, "\n", 1, &written, nullptr);
    });
    std::string line;
    const ConsolePlatform::LineWait wait = ConsolePlatform::readLine(600, line);
    ConsolePlatform::interruptHandled();
    console.join();
    if (!taken || wait != ConsolePlatform::LineWait::Interrupted) {
        std::fprintf(stderr, "taken %d, readLine ended with %d\n", int(taken), int(wait));
        std::exit(1);
    }
    std::exit(ConsolePlatform::interruptExitStatus());
}

TEST_P(ConsoleEvents, EndAReadLineWaitAndCallForTheirStatus)
{
    EXPECT_EXIT(exitAfter(GetParam().event), testing::ExitedWithCode(GetParam().exitStatus), "");
}

INSTANTIATE_TEST_SUITE_P(Handler, ConsoleEvents,
                         testing::Values(ConsoleEvent{"CtrlC", CTRL_C_EVENT, 130},
                                         ConsoleEvent{"CtrlBreak", CTRL_BREAK_EVENT, 149},
                                         ConsoleEvent{"ConsoleClosing", CTRL_CLOSE_EVENT, 129}),
                         [](const testing::TestParamInfo<ConsoleEvent> &info) { return std::string(info.param.name); });

} // namespace
