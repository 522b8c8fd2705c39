/* SPDX-License-Identifier: MIT */
/*
 * Watches a program's event stream, unseen by it, for the first expose of
 * one top-level widget's window. When that window has been exposed and
 * painted, the probe prints the moment on the monotonic clock and ends the
 * event loop, so a start-up measurement needs no change to the program.
 *
 * The moment is CLOCK_MONOTONIC in nanoseconds, the clock every process
 * of the machine shares: the runner that started the process subtracts
 * its own reading taken just before the start.
 */
#ifndef DRELLIK_BENCH_FIRSTEXPOSEPROBE_H
#define DRELLIK_BENCH_FIRSTEXPOSEPROBE_H

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

/* The line the probe prints, followed by the nanoseconds. */
constexpr const char *kFirstExposeTag = "first-expose-ns";

/* Nanoseconds on CLOCK_MONOTONIC. */
int64_t monotonicNanoseconds();

class FirstExposeProbe : public QObject {
    Q_OBJECT

public:
    /* Installs itself on the application; the application must exist. A
     * watchdog ends the process after timeoutSeconds, so that a program
     * stuck in a message box cannot hang a benchmark run. */
    explicit FirstExposeProbe(unsigned timeoutSeconds = 60);
    ~FirstExposeProbe() override;

    /* The widget whose window counts; set once it exists. */
    void watch(QWidget *widget) { watched = widget; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    void reportAndQuit();

    QPointer<QWidget> watched;
    bool seen = false;
};

#endif
