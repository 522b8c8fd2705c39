// SPDX-License-Identifier: MIT
#include "ManualClock.h"

void ManualClock::start(std::chrono::milliseconds every, std::function<void()> onTick)
{
    started = true;
    interval = every;
    sinceTick = std::chrono::milliseconds(0);
    tick = std::move(onTick);
}

void ManualClock::advance(std::chrono::milliseconds time)
{
    while (started && interval.count() > 0 && sinceTick + time >= interval) {
        time -= interval - sinceTick;
        sinceTick = std::chrono::milliseconds(0);
        // A tick may stop the clock or start it anew.
        const std::function<void()> current = tick;
        current();
    }
    if (started)
        sinceTick += time;
}
