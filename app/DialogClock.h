/* SPDX-License-Identifier: MIT */
/*
 * The dialog's sense of time for what it waits for without blocking: the
 * display lock held by another program, and the operator's answer to the
 * keep question. A tick every interval while started; the program's ticks
 * come from a timer, a test's when the test lets time pass.
 */
#ifndef DRELLIK_DIALOGCLOCK_H
#define DRELLIK_DIALOGCLOCK_H

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class DialogClock {
public:
    virtual ~DialogClock() = default;

    /* Calls onTick every interval until stop(); a start while started
     * replaces the earlier one. */
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
};

/* Ticks from the event loop, so the window stays responsive in between. */
class TimerClock : public DialogClock {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> onTick) override;
    void stop() override;

private:
    QTimer timer;
    QMetaObject::Connection ticks;
};

#endif
