// SPDX-License-Identifier: MIT
#include "ulvMavrin.h"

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
        appendDisplayBlock(report, i);
        const int overrides = displayManager->overrideCount(i);
        for (int j = 0; j < overrides; ++j)
            videoModePanel->addMode(i, displayManager->getOverrideText(i, j),
                                    overrideTimingText(displayManager->overrideRecords(i)[j]));
    }
    // Plain text: a name from the driver must never be read as markup.
    ui->textDisplay->setPlainText(report);
    videoModePanel->showAll();
}

void ulvMavrin::appendDisplayBlock(QString &report, int index)
{
    const std::string name = shortDeviceName(displayManager->getDeviceName(index));
    report += latin1(name);
    report += QLatin1String("\n");
    videoModePanel->addDisplay(name);

    report += latin1(displayManager->getAdapterName(index));
    report += QLatin1String("\n");
    report += latin1(displayManager->getMonitorName(index));
    report += QLatin1String("\n");

    int32_t width = 0;
    int32_t height = 0;
    displayManager->getCurrentResolution(index, width, height);
    const int32_t refreshRate = displayManager->getCurrentRefreshRate(index);
    report += QString::number(width) + QLatin1String("x") + QString::number(height) + QLatin1String("@")
        + QString::number(refreshRate);

    // Zeroes stand when the query fails, which the totals test then reports.
    VideoTiming timing{};
    displayManager->getCurrentTiming(index, timing);
    if (ui->checkBoxShowTiming->isChecked())
        appendTiming(report, timing);

    report += QLatin1String("\n\n");
}

void ulvMavrin::appendTiming(QString &report, const VideoTiming &timing) const
{
    if (timing.vTotal < 1 || timing.hTotal < 1) {
        report += QLatin1String("\nNo Timing details available");
        return;
    }
    report += QLatin1String("\n");
    report += latin1(timingText(timing));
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
    if (displayManager->addStandardOverride(nHres, nVres, nFreq, nTimingStandard) > 0)
        updateModeInformation();
    else
        warn(tr(kAddModeFailedText));
}

void ulvMavrin::addOverrideTiming(VideoTiming timing)
{
    if (displayManager->addDetailedOverride(timing) > 0)
        updateModeInformation();
    else
        warn(tr(kAddTimingFailedText));
}

void ulvMavrin::removeOverride(int nHres, int nVres, int nFreq)
{
    if (displayManager->setOverrideOnAllDisplays(removalRecord(nHres, nVres, nFreq)) > 0)
        updateModeInformation();
    else
        warn(tr(kRemoveFailedText));
}

void ulvMavrin::applyOverride(QString qstrDisplay, int nHres, int nVres, int nFreq)
{
    const ApplyOutcome outcome = applyOverrideMode(*displayManager, qstrDisplay.toLatin1().toStdString(), nHres, nVres,
                                                   nFreq, [this] { return operatorKeepsMode(); });
    if (outcome == ApplyOutcome::SwitchFailed)
        warn(tr(kApplyFailedText));
    else if (outcome == ApplyOutcome::Kept)
        updateModeInformation();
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
