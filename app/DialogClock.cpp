// SPDX-License-Identifier: MIT
#include "DialogClock.h"

// Runs a repeating timer with one callback connected at a time; a restart drops the earlier
// connection first.
void TimerClock::start(std::chrono::milliseconds interval, std::function<void()> onTick)
{
    stop();
    ticks = QObject::connect(&timer, &QTimer::timeout, std::move(onTick));
    timer.start(interval);
}

void TimerClock::stop()
{
    timer.stop();
    QObject::disconnect(ticks);
}
