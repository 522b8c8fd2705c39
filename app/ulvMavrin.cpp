// SPDX-License-Identifier: MIT
#include "ulvMavrin.h"

#include "DisplayLock.h"
#include "DisplaySnapshot.h"
#include "HeldTimings.h"
#include "OverrideCommands.h"
#include "OverrideTiming.h"
#include "StandardTimingText.h"
#include "StartupChecks.h"
#include "TarnixDisplayModeManager.h"
#include "VrelRecords.h"
#include "ui_ulvMavrin.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStringList>

#include <algorithm>
#include <chrono>

#include <string>

namespace {

QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), int(text.size()));
}

std::vector<int> everyDisplay(const TarnixDisplayModeManager &manager)
{
    std::vector<int> displays;
    for (int i = 0; i < int(manager.displayCount()); ++i)
        displays.push_back(i);
    return displays;
}

/* What drellikctl says when the driver refuses the same mode by the same
 * standard; empty when no display's driver refused it (no room is no
 * refusal of the mode). */
QString refusalText(const TarnixDisplayModeManager &manager, const OverrideWrites &writes, int width, int height,
                    int refreshRate, int code)
{
    const DisplayTiming::StandardRow *row = DisplayTiming::standardOfDriverCode(writtenStandardCode(code));
    if (row == nullptr || std::count(writes.begin(), writes.end(), OverrideWrite::Refused) == 0)
        return QString();
    const std::string mode = runningModeText({width, height, float(refreshRate)});
    return latin1(standardRefusalText(standardRequestText(mode, row->standard, false), row->standard, width, height,
                                      refreshRate, false,
                                      timingsHeldByRefusers(manager, everyDisplay(manager), writes)));
}

constexpr const char *kAddAllTheSameQuestion = "The monitor does not take this mode. Add it all the same?";
constexpr const char *kSwitchAllTheSameQuestion = "The monitor does not take this mode. Switch to it all the same?";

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
    DisplayMonitors monitors;
    const int count = int(displayManager->displayCount());
    for (int i = 0; i < count; ++i) {
        const DisplaySnapshot display = snapshotDisplay(*displayManager, i);
        // Read with the display, once, so that a tool tip shown later
        // costs nothing and says what the tree was built from.
        const DisplayMonitor monitor = monitorSource(display.deviceName);
        appendDisplayBlock(report, display, monitor);
        for (std::size_t j = 0; j < display.overrides.size(); ++j)
            videoModePanel->addMode(i, display.overrideTexts[j],
                                    overrideTimingText(display.overrides[j]) + "\n"
                                        + monitorFitText(monitor, display.overrides[j]));
        monitors.emplace_back(display.name, monitor);
    }
    // An add goes to every display, so the calculator holds its timing to
    // every monitor it would reach.
    videoModePanel->inputDialog->setMonitors(monitors);
    // Plain text: a name from the driver must never be read as markup.
    ui->textDisplay->setPlainText(report);
    videoModePanel->showAll();
    shownOverrides = overrideLists();
}

void ulvMavrin::appendDisplayBlock(QString &report, const DisplaySnapshot &display, const DisplayMonitor &monitor)
{
    report += latin1(display.name);
    report += QLatin1String("\n");
    videoModePanel->addDisplay(display.name, monitorIdentityText(monitor));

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
    // Not under a command's feet: it holds a display's position.
    if (commandRunning)
        return;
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
    OverrideWrites writes;
    const ModeTimingRecord asked = standardOverrideRecord(writtenStandardCode(nTimingStandard), nHres, nVres, nFreq);
    writeOverrides(
        tr(kAddModeFailedText), &asked,
        [&] { return displayManager->addStandardOverride(nHres, nVres, nFreq, nTimingStandard, &writes) > 0; },
        [&] { return refusalText(*displayManager, writes, nHres, nVres, nFreq, nTimingStandard); });
}

void ulvMavrin::addOverrideTiming(VideoTiming timing)
{
    // A timing the record cannot hold is never written, so no monitor is
    // asked about it.
    ModeTimingRecord asked;
    const bool held = buildDetailedOverride(timingOf(timing), asked);
    writeOverrides(tr(kAddTimingFailedText), held ? &asked : nullptr,
                   [&] { return displayManager->addDetailedOverride(timing) > 0; });
}

void ulvMavrin::removeOverride(int nHres, int nVres, int nFreq)
{
    writeOverrides(tr(kRemoveFailedText), nullptr,
                   [&] { return displayManager->setOverrideOnAllDisplays(removalRecord(nHres, nVres, nFreq)) > 0; });
}

void ulvMavrin::writeOverrides(const QString &failedText, const ModeTimingRecord *asked,
                               const std::function<bool()> &write, const std::function<QString()> &explainFailure)
{
    if (commandRunning)
        return;
    const QScopedValueRollback<bool> running(commandRunning, true);
    // Asked before the lock is taken: nobody waits for the operator.
    if (asked && !monitorsAllow(*asked, everyDisplay(*displayManager), tr(kAddAllTheSameQuestion)))
        return;
    DisplayLock lock;
    const DisplayLock::Result taken = waitForDisplayLock(lock);
    bool written = false;
    if (taken == DisplayLock::Result::Taken) {
        // The room rule counts what the driver holds now, not what the
        // tree was built from before another writer had its turn.
        displayManager->rereadOverrideLists();
        written = write();
    }
    // Never held while a box waits for the operator: another writer would
    // wait for somebody who may have walked away.
    lock.release();
    if (written) {
        updateModeInformation();
        return;
    }
    if (taken != DisplayLock::Result::Taken)
        warn(failedText, latin1(lockRefusalText(lock, taken)));
    else
        warn(failedText, explainFailure ? explainFailure() : QString());
    showOverridesIfChanged();
}

void ulvMavrin::applyOverride(QString qstrDisplay, int nHres, int nVres, int nFreq)
{
    if (commandRunning)
        return;
    const QScopedValueRollback<bool> running(commandRunning, true);
    const int32_t position = displayManager->findDisplayByName(qstrDisplay.toLatin1().toStdString());
    if (position < 0)
        return;
    // Only an override's timing is the operator's: a mode the display
    // lists is the driver's own, made for the monitor it found.
    displayManager->rereadOverrideLists();
    if (const ModeTimingRecord *held = heldOverride(*displayManager, position, nHres, nVres, nFreq)) {
        if (!monitorsAllow(*held, {position}, tr(kSwitchAllTheSameQuestion)))
            return;
    }
    DisplayLock lock;
    const DisplayLock::Result taken = waitForDisplayLock(lock);
    if (taken != DisplayLock::Result::Taken) {
        warn(tr(kApplyFailedText), latin1(lockRefusalText(lock, taken)));
        showOverridesIfChanged();
        return;
    }
    displayManager->rereadOverrideLists();
    const std::string display = shortDeviceName(displayManager->getDeviceName(position));
    const std::string mode = std::to_string(nHres) + "x" + std::to_string(nVres) + "@" + std::to_string(nFreq);
    // The lock is held through the question, as drellikctl holds it: the
    // countdown bounds the wait of any other writer, and nobody switches
    // the display between the question and its switch back.
    KeepAnswer answer = KeepAnswer::SwitchBack;
    const TakesNoWayBack askFirst = [&](const WayBack &wayBack) { return operatorTakesNoWayBack(wayBack); };
    const ApplyResult result = applyOverrideMode(*displayManager, position, nHres, nVres, nFreq, askFirst,
                                                 [&](const RunningMode &previous) {
                                                     answer = operatorKeepsMode(mode + " on " + display, previous);
                                                     return answer == KeepAnswer::Keep;
                                                 });
    lock.release();
    reportApplied(result, display, mode, answer);
}

void ulvMavrin::reportApplied(const ApplyResult &result, const std::string &display, const std::string &mode,
                              KeepAnswer answer)
{
    // An operator who comes back to the desk learns what happened meanwhile.
    const bool timeUp = answer == KeepAnswer::TimeUp;
    switch (result.outcome) {
    case ApplyOutcome::DisplayNotFound:
    case ApplyOutcome::NoWayBack:
        showOverridesIfChanged();
        return;
    case ApplyOutcome::SwitchedBack:
        if (timeUp)
            showMessage(QMessageBox::Information, tr(kNoAnswerText), QMessageBox::Ok,
                        latin1(switchedBackText(mode + " on " + display, result)));
        showOverridesIfChanged();
        return;
    case ApplyOutcome::ChangedMeanwhile: {
        const QString meanwhile = latin1(changedMeanwhileText(display, result));
        showMessage(QMessageBox::Information, timeUp ? tr(kNoAnswerText) : meanwhile, QMessageBox::Ok,
                    timeUp ? meanwhile : QString());
        // Somebody else's mode runs: the report must show it.
        updateModeInformation();
        return;
    }
    case ApplyOutcome::SwitchFailed:
    case ApplyOutcome::NotSwitched:
    case ApplyOutcome::NotVerified:
        warn(tr(kApplyFailedText));
        showOverridesIfChanged();
        return;
    case ApplyOutcome::ModeAbsent:
        // The tree offered a mode the display no longer has.
        warn(tr(kApplyFailedText), latin1(modeAbsentText(display, mode)));
        updateModeInformation();
        return;
    case ApplyOutcome::NotSwitchedBack:
        // The report must show what the display really runs.
        warn(latin1(notSwitchedBackText(display, result)), tr(kSwitchBackAdviceText));
        updateModeInformation();
        return;
    case ApplyOutcome::Kept:
        updateModeInformation();
        return;
    }
}

/* Tries at once, then again on each tick of the clock with the event loop
 * running, for as long as drellikctl waits. */
DisplayLock::Result ulvMavrin::waitForDisplayLock(DisplayLock &lock)
{
    static const std::string kHolder = "Drellik";
    DisplayLock::Result result = lock.take(kHolder, 0);
    if (result != DisplayLock::Result::Busy)
        return result;
    constexpr std::chrono::milliseconds kRetryInterval(50);
    constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(kDefaultLockWaitSeconds);
    std::chrono::milliseconds waited(0);
    QEventLoop waiting;
    clock->start(kRetryInterval, [&] {
        waited += kRetryInterval;
        result = lock.take(kHolder, 0);
        if (result != DisplayLock::Result::Busy || waited >= kWaitLimit)
            waiting.quit();
    });
    waiting.exec();
    clock->stop();
    return result;
}

/* Another writer's overrides show without a trip to Refresh; the tabs are
 * rebuilt only when the lists changed, so the operator's place in the tree
 * is not lost for nothing. */
void ulvMavrin::showOverridesIfChanged()
{
    displayManager->rereadOverrideLists();
    if (overrideLists() != shownOverrides)
        updateModeInformation();
}

QByteArray ulvMavrin::overrideLists() const
{
    QByteArray lists;
    const int count = int(displayManager->displayCount());
    for (int i = 0; i < count; ++i) {
        const int32_t overrides = displayManager->overrideCount(i);
        lists.append(reinterpret_cast<const char *>(&overrides), sizeof overrides);
        if (const ModeTimingRecord *records = displayManager->overrideRecords(i))
            lists.append(reinterpret_cast<const char *>(records), qsizetype(overrides * sizeof(ModeTimingRecord)));
    }
    return lists;
}

bool ulvMavrin::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !commandRunning)
        showOverridesIfChanged();
    return QDialog::event(event);
}

bool ulvMavrin::refuseStart(const QString &text)
{
    showMessage(QMessageBox::Critical, text, QMessageBox::Ok);
    return false;
}

void ulvMavrin::warn(const QString &text, const QString &informativeText)
{
    showMessage(QMessageBox::Warning, text, QMessageBox::Ok, informativeText);
}

ulvMavrin::KeepAnswer ulvMavrin::operatorKeepsMode(const std::string &switched, const RunningMode &previous)
{
    // Built by hand rather than with QMessageBox's static helpers, which
    // make the first accepting button the default. The question comes
    // while the new mode may have left the screen dark, so every answer
    // given blind must switch back: Enter presses No, Escape and the close
    // button give No as well, and so does nobody answering in time. Only a
    // Yes seen and chosen keeps the mode.
    QMessageBox box(QMessageBox::Question, tr("Drellik"), tr(kKeepModeQuestion), QMessageBox::Yes | QMessageBox::No,
                    nullptr);
    box.setDefaultButton(QMessageBox::No);
    int secondsLeft = kKeepModeTimeoutSeconds;
    bool timeUp = false;
    const auto tellTimeLeft = [&] {
        box.setInformativeText(tr("%1. Switching back to %2 in %3 s.")
                                   .arg(latin1(switched), latin1(runningModeText(previous)))
                                   .arg(secondsLeft));
    };
    tellTimeLeft();
    clock->start(std::chrono::seconds(1), [&] {
        if (--secondsLeft > 0)
            tellTimeLeft();
        else {
            timeUp = true;
            box.button(QMessageBox::No)->click();
        }
    });
    const bool keep = box.exec() == QMessageBox::Yes;
    clock->stop();
    if (keep)
        return KeepAnswer::Keep;
    return timeUp ? KeepAnswer::TimeUp : KeepAnswer::SwitchBack;
}

bool ulvMavrin::monitorsAllow(const ModeTimingRecord &record, const std::vector<int> &displays, const QString &question)
{
    DisplayMonitors monitors;
    for (int i : displays) {
        const std::string device = displayManager->getDeviceName(i);
        monitors.emplace_back(shortDeviceName(device), monitorSource(device));
    }
    const MonitorsVerdict verdict = monitorsVerdict(monitors, record);
    if (verdict.refusals.empty())
        return true;
    QStringList lines;
    for (const std::string &refusal : verdict.refusals)
        lines << latin1(refusal);
    if (!verdict.notChecked.empty())
        lines << latin1(notCheckedText(verdict.notChecked));
    // The safe answer is the one given blind: Enter, Escape and the close
    // button write nothing.
    QMessageBox box(QMessageBox::Question, tr("Drellik"), question, QMessageBox::Yes | QMessageBox::No, nullptr);
    box.setDefaultButton(QMessageBox::No);
    box.setInformativeText(lines.join(QLatin1Char('\n')));
    return box.exec() == QMessageBox::Yes;
}

/* A switch whose switch back could not restore what runs is the
 * operator's to choose, never a key pressed blind: No is the default. */
bool ulvMavrin::operatorTakesNoWayBack(const WayBack &wayBack)
{
    QMessageBox box(QMessageBox::Warning, tr("Drellik"), latin1(wayBack.problem + "."),
                    QMessageBox::Yes | QMessageBox::No, nullptr);
    box.setInformativeText(latin1(wayBack.advice) + "\n\n" + tr("Switch all the same, without a way back?"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QMessageBox::StandardButton ulvMavrin::showMessage(QMessageBox::Icon icon, const QString &text,
                                                   QMessageBox::StandardButtons buttons, const QString &informativeText)
{
    // A box that names no default button leaves Enter to its focused one.
    QMessageBox box(icon, tr("Drellik"), text, buttons, nullptr);
    box.setInformativeText(informativeText);
    return QMessageBox::StandardButton(box.exec());
}
