/* SPDX-License-Identifier: MIT */
/*
 * The mode input dialog: the operator enters a resolution with a timing
 * standard, or a complete detailed timing, and OK sends it on as a signal.
 * The dialog does no display work and keeps no state besides its fields,
 * which keep their values while it is hidden.
 */
#ifndef DRELLIK_ULVVIDEOMODEINPUTDLG_H
#define DRELLIK_ULVVIDEOMODEINPUTDLG_H

#include "TimingCalculator.h"
#include "VideoTiming.h"
#include "VideoTimingMetaType.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ulvVideoModeInputDlg;
}

class ulvVideoModeInputDlg : public QDialog {
    Q_OBJECT

public:
    explicit ulvVideoModeInputDlg(QWidget *parent = nullptr);
    ~ulvVideoModeInputDlg() override;

    /* Shows the dialog, or raises it when it is open, on "Basic Timing"
     * with the focus in its first field; the fields keep what was entered
     * before. */
    void showOnBasicTiming();

    /* The displays an add reaches, each with its monitor, for the
     * calculator to hold its timing to. */
    void setMonitors(DisplayMonitors monitors);

signals:
    void addNewMode(int w, int h, int freq, int ts);
    void addNewTiming(VideoTiming timing);

public slots:
    void okBtnPressed();
    void okDetailedBtnPressed();
    void updateRefreshRate();

private:
    /* Focuses the current tab's first field and makes its OK the default
     * button. */
    void readyCurrentTab();
    int selectedTimingStandard() const;
    /* Says why a rate with decimals cannot be had by a standard the
     * driver computes, and how else. */
    void refuseRateWithDecimals();
    VideoTiming enteredTiming() const;
    /* Opens the calculator with the mode and standard of Basic Timing. */
    void openCalculator();
    /* Puts the calculator's timing on Detailed Timing, ready for OK. */
    void takeTiming(const VideoTiming &timing);

    const std::unique_ptr<Ui::ulvVideoModeInputDlg> ui;
    /* A window of its own, which the dialog owns. */
    TimingCalculator *const calculator;
};

#endif
