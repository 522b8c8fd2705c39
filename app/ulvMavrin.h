/* SPDX-License-Identifier: MIT */
/*
 * The main dialog: title banner, logo, the "Information" tab with the
 * report of every active display, the "Video Mode" tab (the panel), and
 * Quit. It owns the display mode manager for the whole run, runs the
 * start-up checks, rebuilds both tabs from the manager, and carries the
 * operator's override commands to the manager.
 *
 * A command waits for the display lock and for the keep question's answer
 * on the dialog's clock, with the event loop running; while one runs, the
 * others are refused.
 */
#ifndef DRELLIK_ULVMAVRIN_H
#define DRELLIK_ULVMAVRIN_H

#include "DialogClock.h"
#include "DisplayLock.h"
#include "DisplayMonitor.h"
#include "StartupChecks.h"
#include "VideoTiming.h"
#include "VideoTimingMetaType.h"
#include "VrelInterface.h"

#include <QByteArray>
#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct ApplyResult;
struct RunningMode;
struct WayBack;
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

    /* The clock the lock wait and the keep question run on, in place of
     * the dialog's own timer; it must outlive the dialog's commands. */
    void setClock(DialogClock &clock) { this->clock = &clock; }

    /* Where each display's monitor is found, in place of the system; read
     * whenever the tabs are rebuilt. */
    void setMonitorSource(MonitorSource source) { monitorSource = std::move(source); }

public slots:
    void addOverride(int nHres, int nVres, int nFreq, int nTimingStandard);
    void addOverrideTiming(VideoTiming timing);
    void removeOverride(int nHres, int nVres, int nFreq);
    void applyOverride(QString qstrDisplay, int nHres, int nVres, int nFreq);
    void updateModeInformation();
    void refreshDisplayInfo();
    void closeApp();

protected:
    bool event(QEvent *event) override;

private:
    void appendDisplayBlock(QString &report, const struct DisplaySnapshot &display, const DisplayMonitor &monitor);
    /* explainFailure gives the warning's informative text when the
     * driver was asked and wrote nothing. */
    /* asked is the record whose monitors are asked about first; null for
     * a removal, which no monitor needs to take. */
    void writeOverrides(const QString &failedText, const ModeTimingRecord *asked, const std::function<bool()> &write,
                        const std::function<QString()> &explainFailure = {});
    /* Before a write or a switch reaches a display whose monitor does not
     * take the record: the operator's choice, No unless Yes is chosen. */
    bool monitorsAllow(const ModeTimingRecord &record, const std::vector<int> &displays, const QString &question);
    enum class KeepAnswer { Keep, SwitchBack, TimeUp };
    void reportApplied(const ApplyResult &result, const std::string &display, const std::string &mode,
                       KeepAnswer answer);
    void showOverridesIfChanged();
    QByteArray overrideLists() const;
    bool refuseStart(const QString &text);
    void warn(const QString &text, const QString &informativeText = QString());
    KeepAnswer operatorKeepsMode(const std::string &switched, const RunningMode &previous);
    bool operatorTakesNoWayBack(const WayBack &wayBack);
    DisplayLock::Result waitForDisplayLock(DisplayLock &lock);
    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            const QString &informativeText = QString());

    const std::unique_ptr<Ui::ulvMavrinClass> ui;
    TarnixDisplayModeManager *displayManager = nullptr;
    ulvVideoMode *videoModePanel = nullptr;
    TimerClock timerClock;
    DialogClock *clock = &timerClock;
    MonitorSource monitorSource = systemMonitorOf;
    /* The override lists the tabs were built from. */
    QByteArray shownOverrides;
    bool commandRunning = false;
};

#endif
