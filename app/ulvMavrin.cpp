// SPDX-License-Identifier: MIT
#include "ulvMavrin.h"

#include "DisplayLock.h"
#include "DisplaySnapshot.h"
#include "OverrideCommands.h"
#include "OverrideTiming.h"
#include "StartupChecks.h"
#include "TarnixDisplayModeManager.h"
#include "ui_ulvMavrin.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QCoreApplication>
#include <QPushButton>

#include <string>

namespace {

QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), int(text.size()));
}

} // namespace

ulvMavrin::ulvMavrin(Qt::WindowFlags flags) : QDialog(nullptr, flags), ui(new Ui::ulvMavrinClass)
{
    ui->setupUi(this);

    videoModePanel = new ulvVideoMode(this);
    ui->tabWidget->addTab(videoModePanel, tr("Video Mode"));

    setWindowTitle(tr("Drellik") + QLatin1String(" ") + tr("v 1.01"));
    displayManager = new TarnixDisplayModeManager;

    ulvVideoModeInputDlg *inputDialog = videoModePanel->inputDialog;
    connect(inputDialog, &ulvVideoModeInputDlg::addNewMode, this, &ulvMavrin::addOverride);
    connect(inputDialog, &ulvVideoModeInputDlg::addNewTiming, this, &ulvMavrin::addOverrideTiming);
    connect(videoModePanel, &ulvVideoMode::removeMode, this, &ulvMavrin::removeOverride);
    connect(videoModePanel, &ulvVideoMode::applyMode, this, &ulvMavrin::applyOverride);
    connect(ui->pushButtonRefresh, &QPushButton::released, this, &ulvMavrin::refreshDisplayInfo);
    connect(ui->pushButtonQuit, &QPushButton::released, this, &ulvMavrin::closeApp);
    /* The slot reads the box itself, so either signal serves; the older one
     * is deprecated where the newer exists. */
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    connect(ui->checkBoxShowTiming, &QCheckBox::checkStateChanged, this, &ulvMavrin::updateModeInformation);
#else
    connect(ui->checkBoxShowTiming, &QCheckBox::stateChanged, this, &ulvMavrin::updateModeInformation);
#endif
}

ulvMavrin::~ulvMavrin()
{
    delete displayManager;
    displayManager = nullptr;
    delete videoModePanel;
    videoModePanel = nullptr;
}

bool ulvMavrin::initializeTool()
{
    const StartupRefusal refusal = runStartupChecks(*displayManager);
    if (refusal != StartupRefusal::None)
        return refuseStart(tr(startupRefusalText(refusal)));

    updateModeInformation();
    return true;
}

void ulvMavrin::updateModeInformation()
{
    QString report;
    videoModePanel->clearDisplays();
    const int count = int(displayManager->displayCount());
    for (int i = 0; i < count; ++i) {
        const DisplaySnapshot display = snapshotDisplay(*displayManager, i);
        appendDisplayBlock(report, display);
        for (std::size_t j = 0; j < display.overrides.size(); ++j)
            videoModePanel->addMode(i, display.overrideTexts[j], overrideTimingText(display.overrides[j]));
    }
    // Plain text: a name from the driver must never be read as markup.
    ui->textDisplay->setPlainText(report);
    videoModePanel->showAll();
}

void ulvMavrin::appendDisplayBlock(QString &report, const DisplaySnapshot &display)
{
    report += latin1(display.name);
    report += QLatin1String("\n");
    videoModePanel->addDisplay(display.name);

    report += latin1(display.adapter);
    report += QLatin1String("\n");
    report += latin1(display.monitor);
    report += QLatin1String("\n");

    report += QString::number(display.width) + QLatin1String("x") + QString::number(display.height) + QLatin1String("@")
        + QString::number(display.refreshRate);
    if (ui->checkBoxShowTiming->isChecked()) {
        report += QLatin1String("\n");
        report += display.hasTiming() ? latin1(timingText(display.timing)) : QLatin1String(kNoTimingDetailsText);
    }
    report += QLatin1String("\n\n");
}

void ulvMavrin::refreshDisplayInfo()
{
    displayManager->releaseDisplays();
    // Whatever the count, the report shows what is there now, even nothing.
    displayManager->enumerateDisplays();
    updateModeInformation();
}

void ulvMavrin::closeApp()
{
    QCoreApplication::exit(0);
}

void ulvMavrin::addOverride(int nHres, int nVres, int nFreq, int nTimingStandard)
{
    DisplayLock lock;
    if (takeDisplayLock(lock) && displayManager->addStandardOverride(nHres, nVres, nFreq, nTimingStandard) > 0)
        updateModeInformation();
    else
        warn(tr(kAddModeFailedText));
}

void ulvMavrin::addOverrideTiming(VideoTiming timing)
{
    DisplayLock lock;
    if (takeDisplayLock(lock) && displayManager->addDetailedOverride(timing) > 0)
        updateModeInformation();
    else
        warn(tr(kAddTimingFailedText));
}

void ulvMavrin::removeOverride(int nHres, int nVres, int nFreq)
{
    DisplayLock lock;
    if (takeDisplayLock(lock) && displayManager->setOverrideOnAllDisplays(removalRecord(nHres, nVres, nFreq)) > 0)
        updateModeInformation();
    else
        warn(tr(kRemoveFailedText));
}

void ulvMavrin::applyOverride(QString qstrDisplay, int nHres, int nVres, int nFreq)
{
    const int32_t position = displayManager->findDisplayByName(qstrDisplay.toLatin1().toStdString());
    if (position < 0)
        return;
    DisplayLock lock;
    if (!takeDisplayLock(lock)) {
        warn(tr(kApplyFailedText));
        return;
    }
    // The lock is held for the writes only: the question has no time limit,
    // and drellikctl must not wait for an operator who walked away. The
    // switch back happens whether the lock can be had again or not.
    const KeepsMode askWithoutTheLock = [&](const RunningMode &) {
        lock.release();
        const bool keep = operatorKeepsMode();
        if (!keep)
            takeDisplayLock(lock);
        return keep;
    };
    const ApplyResult result = applyOverrideMode(*displayManager, position, nHres, nVres, nFreq, askWithoutTheLock);
    if (result.outcome == ApplyOutcome::SwitchFailed || result.outcome == ApplyOutcome::NotSwitched
        || result.outcome == ApplyOutcome::NotVerified)
        warn(tr(kApplyFailedText));
    else if (result.outcome == ApplyOutcome::Kept)
        updateModeInformation();
}

bool ulvMavrin::takeDisplayLock(DisplayLock &lock)
{
    return lock.take("Drellik", kDefaultLockWaitSeconds) == DisplayLock::Result::Taken;
}

bool ulvMavrin::refuseStart(const QString &text)
{
    showMessage(QMessageBox::Critical, text, QMessageBox::Ok);
    return false;
}

void ulvMavrin::warn(const QString &text)
{
    showMessage(QMessageBox::Warning, text, QMessageBox::Ok);
}

bool ulvMavrin::operatorKeepsMode()
{
    // The question comes while the new mode may have left the screen dark,
    // so every answer given blind must switch back: Enter presses No,
    // Escape and the close button give No as well. Only a Yes seen and
    // chosen keeps the mode.
    return showMessage(QMessageBox::Question, tr(kKeepModeQuestion), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No)
        == QMessageBox::Yes;
}

QMessageBox::StandardButton ulvMavrin::showMessage(QMessageBox::Icon icon, const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    // Built by hand rather than with QMessageBox's static helpers, which
    // make the first accepting button the default, where the keep question
    // needs No. A box that names none leaves Enter to its focused button.
    QMessageBox box(icon, tr("Drellik"), text, buttons, nullptr);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}
