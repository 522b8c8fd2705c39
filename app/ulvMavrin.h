/* SPDX-License-Identifier: MIT */
/*
 * The main dialog: title banner, logo, the "Information" tab with the
 * report of every active display, the "Video Mode" tab (the panel), and
 * Quit. It owns the display mode manager for the whole run, runs the
 * start-up checks, rebuilds both tabs from the manager, and carries the
 * operator's override commands to the manager.
 */
#ifndef DRELLIK_ULVMAVRIN_H
#define DRELLIK_ULVMAVRIN_H

#include "StartupChecks.h"
#include "VideoTiming.h"
#include "VideoTimingMetaType.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <memory>

class DisplayLock;
class TarnixDisplayModeManager;
class ulvVideoMode;

namespace Ui {
class ulvMavrinClass;
}

class ulvMavrin : public QDialog {
    Q_OBJECT

public:
    explicit ulvMavrin(Qt::WindowFlags flags = {});
    ~ulvMavrin() override;

    ulvMavrin(const ulvMavrin &) = delete;
    ulvMavrin &operator=(const ulvMavrin &) = delete;

    /* The start-up checks, run once before the window is shown. True when
     * the program may run, with the first report built; false after
     * exactly one critical message box. */
    bool initializeTool();

public slots:
    void addOverride(int nHres, int nVres, int nFreq, int nTimingStandard);
    void addOverrideTiming(VideoTiming timing);
    void removeOverride(int nHres, int nVres, int nFreq);
    void applyOverride(QString qstrDisplay, int nHres, int nVres, int nFreq);
    void updateModeInformation();
    void refreshDisplayInfo();
    void closeApp();

private:
    void appendDisplayBlock(QString &report, const struct DisplaySnapshot &display);
    bool refuseStart(const QString &text);
    void warn(const QString &text);
    bool operatorKeepsMode();
    bool takeDisplayLock(DisplayLock &lock);
    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    const std::unique_ptr<Ui::ulvMavrinClass> ui;
    TarnixDisplayModeManager *displayManager = nullptr;
    ulvVideoMode *videoModePanel = nullptr;
};

#endif
