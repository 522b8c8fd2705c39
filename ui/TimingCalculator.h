/* SPDX-License-Identifier: MIT */
/*
 * The mode input dialog's companion window: the operator picks a standard
 * this program computes, enters a mode whose rate may have decimals, and
 * sees the timing before anything is written (totals, syncs, clock, line
 * and refresh rates) and whether the driver's record holds it. "Use this
 * timing" hands the timing to the dialog, which puts it on its Detailed
 * Timing tab; the calculator itself writes nothing. Its fields keep their
 * values while it is hidden, as the dialog's do. Given the displays an add
 * would reach, it also says whether each one's monitor takes the timing.
 */
#ifndef DRELLIK_TIMINGCALCULATOR_H
#define DRELLIK_TIMINGCALCULATOR_H

#include "DisplayMonitor.h"
#include "VideoTiming.h"
#include "VideoTimingMetaType.h"
#include "timing/StandardTable.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class TimingCalculator;
}

class TimingCalculator : public QDialog {
    Q_OBJECT

public:
    explicit TimingCalculator(QWidget *parent = nullptr);
    ~TimingCalculator() override;

    /* Shows the calculator, or raises it. A mode whose parts are all above
     * 0 replaces the calculator's own, with its standard when there is one
     * the calculator offers, and the standard takes the focus: it is the one
     * choice left. Otherwise the calculator keeps its mode and the width
     * takes the focus. */
    void showWithMode(int width, int height, double refreshRate, const DisplayTiming::StandardRow *standard);

    /* The displays whose monitors the timing is held to: a line for each
     * verdict, naming its displays. With none, the calculator says
     * nothing of monitors. */
    void setMonitors(DisplayMonitors displayMonitors);

signals:
    void timingChosen(VideoTiming timing);

private:
    void recompute();
    void useTiming();
    DisplayTiming::Standard selectedStandard() const;
    /* The mode's timing, or why there is none, and whether the record
     * holds it; held keeps the record's values for "Use this timing". */
    void showTiming(const DisplayTiming::Timing &timing);
    void showNoTiming(const QString &why);
    void showMonitorVerdicts(const DisplayTiming::Timing &timing);

    const std::unique_ptr<Ui::TimingCalculator> ui;
    bool held = false;
    VideoTiming recorded;
    DisplayMonitors monitors;
};

#endif
