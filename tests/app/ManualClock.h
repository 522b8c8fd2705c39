/* SPDX-License-Identifier: MIT */
/*
 * The dialog's clock in a test: time passes only when the test says, so a
 * wait or a countdown ends at the same tick however busy the machine is.
 */
#ifndef DRELLIK_MANUALCLOCK_H
#define DRELLIK_MANUALCLOCK_H

#include "DialogClock.h"

#include <chrono>
#include <functional>

class ManualClock : public DialogClock {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> onTick) override;
    void stop() override { started = false; }

    /* Whether somebody waits on the clock now. */
    bool running() const { return started; }

    /* Lets time pass: one tick for each whole interval, while started. */
    void advance(std::chrono::milliseconds time);

private:
    bool started = false;
    std::chrono::milliseconds interval{0};
    std::chrono::milliseconds sinceTick{0};
    std::function<void()> tick;
};

#endif
