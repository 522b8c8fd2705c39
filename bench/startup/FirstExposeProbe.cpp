/* SPDX-License-Identifier: MIT */
#include "FirstExposeProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

FirstExposeProbe::FirstExposeProbe(unsigned timeoutSeconds)
{
    /* SIGALRM's default action ends the process: no event of its own
     * enters the program being watched. */
    alarm(timeoutSeconds);
    QCoreApplication::instance()->installEventFilter(this);
}

FirstExposeProbe::~FirstExposeProbe()
{
    alarm(0);
}

bool FirstExposeProbe::eventFilter(QObject *receiver, QEvent *event)
{
    if (seen || event->type() != QEvent::Expose || !watched)
        return false;
    auto *window = qobject_cast<QWindow *>(receiver);
    if (!window || window != watched->windowHandle() || !window->isExposed())
        return false;
    seen = true;
    /* The window paints while it handles this expose; the queued call runs
     * once that is done, so the moment taken covers the first frame. */
    QMetaObject::invokeMethod(this, &FirstExposeProbe::reportAndQuit, Qt::QueuedConnection);
    return false;
}

void FirstExposeProbe::reportAndQuit()
{
    const int64_t now = monotonicNanoseconds();
    std::printf("%s %lld\n", kFirstExposeTag, static_cast<long long>(now));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}
