// SPDX-License-Identifier: MIT
/*
 * The four override commands of the main dialog on the fake display
 * library, reached through the signals of the input dialog and the panel
 * as the operator reaches them.
 */
#include "AppTestSupport.h"
#include "DisplayLock.h"
#include "FakeDisplayLibrary.h"
#include "FakeLockPlatform.h"
#include "FakeScreens.h"
#include "InputDialogForm.h"
#include "InputRanges.h"
#include "ManualClock.h"
#include "MessageBoxAnswerer.h"
#include "OverrideCommands.h"
#include "ReferenceTiming.h"
#include "ulvMavrin.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstring>
#include <functional>

namespace {

// The main texts of the warning boxes. Where a box also gives a reason, that stands in its
// informative text and is compared separately.
const QString kAddFailed = QStringLiteral("Could not add video mode!");
const QString kTimingFailed = QStringLiteral("Could not add detailed timing!");
const QString kDeleteFailed = QStringLiteral("Could not delete video mode!");
const QString kApplyFailed = QStringLiteral("Could not apply video mode!");

// The advice below quotes this holder word for word, so the two must change together.
const char *const kOtherHolder = "drellikctl apply DISPLAY1 1280x1024@60 (process 7)";
const QString kLockBusyAdvice = QStringLiteral("The displays are being changed by drellikctl apply DISPLAY1 "
                                               "1280x1024@60 (process 7).\nNothing was written. Try again when "
                                               "it has ended.");

/* A monitor name that shows in the report only if it is rebuilt. */
const char *const kSentinelMonitor = "Sentinel Panel 30";

// Rebuilds the record from the raw bytes the fake library logged for a call. A log entry of
// another size gives an all-zero record, so the caller's comparison of width or rate fails and
// nothing is read past the end of the bytes.
ModeTimingRecord writtenOverride(const FakeCall &call)
{
    ModeTimingRecord record{};
    if (call.bytes.size() == sizeof record)
        std::memcpy(&record, call.bytes.data(), sizeof record);
    return record;
}

/* The mode a Vrel_Display_Modes_Set call asked for, as "WxH@R". */
QString requestedMode(const FakeCall &call)
{
    ModeRecord mode{};
    // The call carries a list of modes, and the first one is the mode asked for. A longer list is
    // accepted and its tail ignored; one too short for a single record gives the marker text.
    if (call.bytes.size() < sizeof mode)
        return QStringLiteral("<no list>");
    std::memcpy(&mode, call.bytes.data(), sizeof mode);
    return QStringLiteral("%1x%2@%3").arg(mode.width).arg(mode.height).arg(double(mode.refreshRate));
}

QStringList requestedModes(const FakeDisplayLibrary &fake)
{
    // Tells what was asked, in call order, not what the driver did with it: a call that a hook
    // refuses or ignores is listed too. runningMode gives the other half, the mode the display
    // ended up in.
    QStringList modes;
    for (const FakeCall &call : fake.callsOf("Vrel_Display_Modes_Set"))
        modes << requestedMode(call);
    return modes;
}

QString runningMode(FakeDisplayLibrary &fake, int32_t adapterIndex)
{
    // The running mode is the first entry of the display's mode list. One number serves as adapter
    // index and display index, so this works for scenes where the two are equal, as in the
    // standard scene and in those built with addScreen.
    const ModeRecord &mode = fake.model.findDisplay(adapterIndex, adapterIndex)->modes.at(0);
    return QStringLiteral("%1x%2@%3").arg(mode.width).arg(mode.height).arg(double(mode.refreshRate));
}

// A failed check in here returns from this helper only. The test is marked as failed, but it goes
// on with its own next statement, so callers compare the number of boxes before they pass one in.
void verifyBox(const SeenMessageBox &box, QMessageBox::Icon icon, const QString &text,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.caption, QStringLiteral("Drellik"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, buttons);
    QCOMPARE(box.defaultButton, defaultButton);
    QVERIFY(!box.hasParent);
    QVERIFY(box.modal);
}

/* The operator's ways of leaving the "Keep this mode?" question. */
enum class Answer { Yes, No, Enter, Escape, Close };

MessageBoxAnswer boxAnswer(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return MessageBoxAnswer::press(QMessageBox::Yes);
    case Answer::No:
        return MessageBoxAnswer::press(QMessageBox::No);
    case Answer::Enter:
        return MessageBoxAnswer::enter();
    case Answer::Escape:
        return MessageBoxAnswer::escape();
    case Answer::Close:
        return MessageBoxAnswer::close();
    }
    // Every enumerator returns inside the switch, which has no default so that the compiler can
    // point out a new enumerator without a case. This line serves a value outside the enumeration.
    return MessageBoxAnswer::escape();
}

/* The standard scene, started: DISPLAY1 runs 1920x1080@60 with the
 * overrides 1280x1024@75 and 1600x1200@60. */
struct StartedScene {
    // The order of the members matters. They are destroyed in reverse, so the dialog goes first,
    // while the clock it was given, the box answerer and the fake library still exist.
    FakeDisplayLibrary fake;
    MessageBoxAnswerer boxes;
    ManualClock clock;
    ulvMavrin dialog;
    // Stays null when the dialog does not start. A constructor cannot end a test, so tests using
    // this scene begin by verifying the pointer before they emit anything through it.
    ulvVideoMode *panel = nullptr;

    /* prepare adds to the standard scene before the dialog starts. */
    explicit StartedScene(const std::function<void(FakeDisplayLibrary &)> &prepare = {})
    {
        // The clock is handed over before the dialog starts, so that the keep countdown and the
        // wait for the lock follow the time a test advances and no test has to sit through real
        // seconds.
        dialog.setClock(clock);
        fake.addStandardScene();
        if (prepare)
            prepare(fake);
        if (dialog.initializeTool())
            panel = dialog.findChild<ulvVideoMode *>();
        // Starting the dialog calls the library as well. With the log emptied here, the counts in
        // a test cover just the command under test; the displays, modes and overrides of the model
        // stay.
        fake.clearLog();
    }
};

/* One command as the operator starts it: "add" 1600x900@60, "remove"
 * 1280x1024@75, or (any other) "apply" 1280x1024@75 to DISPLAY1. */
void runCommand(StartedScene &scene, const QString &command)
{
    // Names such as "apply unverified" or "apply absent" end in the last branch too. They start
    // the same apply, and the test that uses them sets up the driver's behaviour beforehand.
    if (command == QLatin1String("add"))
        scene.dialog.addOverride(1600, 900, 60, StandardCvt);
    else if (command == QLatin1String("remove"))
        emit scene.panel->removeMode(1280, 1024, 75);
    else
        emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, 75);
}

} // namespace

// Has to stand outside the unnamed namespace, at global scope, and before the first use of Answer
// as a test column: addColumn and QFETCH carry the value in a QVariant, which needs the type
// declared.
Q_DECLARE_METATYPE(Answer)

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order of declaration. A slot whose name ends
    // in _data is not a test itself; it fills the table of rows for the slot of the same name,
    // which then runs once per row.
    void addStandardOverride_data();
    void addStandardOverride();
    void addDetailedOverride();
    void removeOverride_data();
    void removeOverride();
    void failedCommandWarnsAndKeepsTabs_data();
    void failedCommandWarnsAndKeepsTabs();
    void applyAsksToKeepMode_data();
    void applyAsksToKeepMode();
    void applyCurrentModeStillAsks();
    void applyThatDoesNotVerifySwitchesBackThenWarns_data();
    void applyThatDoesNotVerifySwitchesBackThenWarns();
    void keepQuestionTellsTheTimeLeft_data();
    void keepQuestionTellsTheTimeLeft();
    void keepQuestionEndsWithTheTime_data();
    void keepQuestionEndsWithTheTime();
    void failedSwitchBackWarns_data();
    void failedSwitchBackWarns();
    void noSwitchBackOfAModeThatNoLongerRuns_data();
    void noSwitchBackOfAModeThatNoLongerRuns();
    void applyOfAModeGoneSinceTheTreeWasBuilt();
    void applyUnknownNameDoesNothing();
    void applyFindsTheNamedDisplay_data();
    void applyFindsTheNamedDisplay();
    void panelButtonsReachTheDriver();
    void commandsWriteUnderTheLockOnly();
    void commandWarnsWhenTheLockIsHeldElsewhere();
    void lockWaitKeepsTheWindowResponsive_data();
    void lockWaitKeepsTheWindowResponsive();
    void noLockHeldWhileABoxIsOpen_data();
    void noLockHeldWhileABoxIsOpen();
    void roomRuleCountsWhatTheDriverHoldsNow_data();
    void roomRuleCountsWhatTheDriverHoldsNow();
    void treeFollowsOtherWritersOnActivation_data();
    void treeFollowsOtherWritersOnActivation();
    void detailedRateShownAndWrittenDiffer();
    void formRangesAreTheInputRanges();
    void rateTypedOnBasicTiming_data();
    void rateTypedOnBasicTiming();
};

void CommandsTest::addStandardOverride_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("written");
    QTest::addColumn<bool>("secondRefuses"); // a second display whose driver refuses the write

    // On the left is the code the input dialog sends, on the right the standard expected in the
    // written record. Codes 1, 2 and 4 select a standard of their own.
    QTest::newRow("CVT") << 1 << int(StandardCvt) << false;
    QTest::newRow("GTF") << 2 << int(StandardGtf) << false;
    QTest::newRow("DMT") << 4 << int(StandardDmt) << false;
    // Codes reach the manager unchanged; it writes GTF for any other.
    QTest::newRow("code 0") << 0 << int(StandardGtf) << false;
    QTest::newRow("code 8") << 8 << int(StandardGtf) << false;
    // One display that takes it is a success.
    QTest::newRow("second display refuses") << 1 << int(StandardCvt) << true;
}

void CommandsTest::addStandardOverride()
{
    QFETCH(int, code);
    QFETCH(int, written);
    QFETCH(bool, secondRefuses);

    StartedScene scene([secondRefuses](FakeDisplayLibrary &fake) {
        if (!secondRefuses)
            return;
        // Added before the dialog starts, so the dialog knows both displays. The new one has a
        // mode but no overrides, which is why it later appears in the tree without a line below
        // it.
        FakeDisplay &second = fake.addDisplay(fake.addAdapter(1, "Quen Vistra 8", "\\\\.\\DISPLAY2"), 0,
                                              "Arvel Panel 27");
        second.modes = {fakeMode(1280, 1024, 60.0f)};
        // The results are used up call by call: 0 for DISPLAY1, then the failure for DISPLAY2. The
        // scripted 0 still lets the model store the override, since the tree expected below shows
        // it under DISPLAY1.
        fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", {0, kFakeFailure});
    });
    QVERIFY(scene.panel);
    // Changed in the model after the dialog has read it, so the old name is still in the report.
    // Finding the new one at the end proves that the command read the displays again.
    scene.fake.model.findDisplay(0, 0)->monitorName = kSentinelMonitor;

    emit scene.panel->inputDialog->addNewMode(1024, 768, 70, code);

    QCOMPARE(scene.boxes.seen.size(), 0);
    const std::vector<FakeCall> sets = scene.fake.callsOf("Vrel_Display_ModeTimingOverride_Set");
    // The override goes to both displays, and the refusal of the second one neither hides the call
    // nor brings up a warning. The size is compared before the first entry is used, since a
    // mismatch ends the test here.
    QCOMPARE(sets.size(), std::size_t(secondRefuses ? 2 : 1));
    const ModeTimingRecord record = writtenOverride(sets[0]);
    QCOMPARE(record.timingStandard, written);
    QCOMPARE(record.width, 1024);
    QCOMPARE(record.height, 768);
    QCOMPARE(record.refreshRate, 70);

    QStringList tree{QStringLiteral("DISPLAY1"), QStringLiteral("  1280x1024@75 Hz"),
                     QStringLiteral("  1600x1200@60 Hz"), QStringLiteral("  1024x768@70 Hz")};
    // The refusing display keeps its line in the tree but gains no override.
    if (secondRefuses)
        tree << QStringLiteral("DISPLAY2");
    QCOMPARE(treeOf(scene.dialog), tree);
    QVERIFY(reportOf(scene.dialog).contains(QLatin1String(kSentinelMonitor)));
}

void CommandsTest::addDetailedOverride()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    scene.fake.model.findDisplay(0, 0)->monitorName = kSentinelMonitor;

    VideoTiming timing = referenceTiming();
    // The clock is in kHz and half of what 60 Hz needs. With the total of 2200 pixels checked
    // below, 1125 lines give 74,250,000 / (2200 x 1125) = 30, the rate the new tree item shows.
    timing.pixelClock = 74250;
    emit scene.panel->inputDialog->addNewTiming(timing);

    QCOMPARE(scene.boxes.seen.size(), 0);
    const std::vector<FakeCall> sets = scene.fake.callsOf("Vrel_Display_ModeTimingOverride_Set");
    QCOMPARE(sets.size(), std::size_t(1));
    const ModeTimingRecord record = writtenOverride(sets[0]);
    QCOMPARE(record.timingStandard, int(StandardDetailed));
    // The expected numbers are cast because QCOMPARE takes two values of the same type, and these
    // record fields are 16 bits wide.
    QCOMPARE(record.detailedTiming.hTotal, int16_t(2200));
    QCOMPARE(record.detailedTiming.vSyncWidth, int16_t(5));
    QCOMPARE(treeOf(scene.dialog).last(), QStringLiteral("  1920x1080@30 Hz"));
    QVERIFY(reportOf(scene.dialog).contains(QLatin1String(kSentinelMonitor)));
}

void CommandsTest::removeOverride_data()
{
    QTest::addColumn<int>("filling"); // overrides the display holds besides the standard two
    QTest::newRow("room left") << 0;
    // A deletion frees room, so it reaches a display that is full.
    QTest::newRow("display full") << 8;
}

void CommandsTest::removeOverride()
{
    QFETCH(int, filling);

    StartedScene scene([filling](FakeDisplayLibrary &fake) {
        // The width grows by 16 each time, so the eight fillings run from 640x480 to 752x480 and
        // no two are the same mode. The expected tree below repeats the formula. With the standard
        // two they make ten overrides.
        for (int i = 0; i < filling; ++i)
            fake.model.findDisplay(0, 0)->overrides.push_back(fakeOverride(640 + 16 * i, 480, 60));
    });
    QVERIFY(scene.panel);
    scene.fake.model.findDisplay(0, 0)->monitorName = kSentinelMonitor;

    emit scene.panel->removeMode(1280, 1024, 75);

    QCOMPARE(scene.boxes.seen.size(), 0);
    const std::vector<FakeCall> sets = scene.fake.callsOf("Vrel_Display_ModeTimingOverride_Set");
    QCOMPARE(sets.size(), std::size_t(1));
    // A deletion is no call of its own: it goes through the same function as an addition, with a
    // record that marks the removal. That is why the call is looked up under the name used for
    // writing overrides.
    const ModeTimingRecord expected = removalRecord(1280, 1024, 75);
    QCOMPARE(sets[0].bytes.size(), sizeof expected);
    // The whole record is compared byte by byte, fields the test does not name included. The size
    // check before it keeps memcmp within the logged bytes.
    QVERIFY(std::memcmp(sets[0].bytes.data(), &expected, sizeof expected) == 0);

    // The remaining overrides keep their order once the first one is gone.
    QStringList tree{QStringLiteral("DISPLAY1"), QStringLiteral("  1600x1200@60 Hz")};
    for (int i = 0; i < filling; ++i)
        tree << QStringLiteral("  %1x480@60 Hz").arg(640 + 16 * i);
    QCOMPARE(treeOf(scene.dialog), tree);
    QVERIFY(reportOf(scene.dialog).contains(QLatin1String(kSentinelMonitor)));
}

void CommandsTest::failedCommandWarnsAndKeepsTabs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("warning");

    // The beginning of a command's name chooses the signal in the test: "add" and "add to full"
    // send a mode, both "timing" rows send a timing, and what is left removes an override. A new
    // row has to keep to these beginnings.
    QTest::newRow("add refused by the driver") << QStringLiteral("add") << kAddFailed;
    QTest::newRow("add with no room on any display") << QStringLiteral("add to full") << kAddFailed;
    QTest::newRow("detailed timing refused by the driver") << QStringLiteral("timing") << kTimingFailed;
    QTest::newRow("detailed timing without totals") << QStringLiteral("timing without totals") << kTimingFailed;
    QTest::newRow("remove refused by the driver") << QStringLiteral("remove") << kDeleteFailed;
}

void CommandsTest::failedCommandWarnsAndKeepsTabs()
{
    QFETCH(QString, command);
    QFETCH(QString, warning);

    StartedScene scene;
    QVERIFY(scene.panel);
    FakeDisplay &display = *scene.fake.model.findDisplay(0, 0);
    if (command == QLatin1String("add to full")) {
        for (int i = 0; i < 8; ++i)
            display.overrides.push_back(fakeOverride(640 + 16 * i, 480, 60));
        // The dialog reads the full display before the tabs are recorded. Otherwise the tree could
        // change merely by catching up with the eight added overrides, and the comparison at the
        // end would say nothing about the failed command.
        scene.dialog.refreshDisplayInfo();
        scene.fake.clearLog();
    }
    // Recorded after the display was filled and before the monitor is renamed, so that these texts
    // hold the old name and any later rebuild makes the report differ.
    const QString reportBefore = reportOf(scene.dialog);
    const QStringList treeBefore = treeOf(scene.dialog);

    // A change that a rebuild would show; the override lists stay as they
    // were, and with them the tabs.
    display.monitorName = kSentinelMonitor;
    scene.fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", {kFakeFailure});

    VideoTiming timing;
    timing.hTotal = 2200;
    timing.hDisplay = 1920;
    // With 1125 lines the timing is valid: 148,500,000 / (2200 x 1125) = 60 Hz. With 0 lines the
    // frame has no size, so no rate can be worked out and the timing must be turned down.
    timing.vTotal = command == QLatin1String("timing without totals") ? 0 : 1125;
    timing.vDisplay = 1080;
    timing.pixelClock = 148500;

    if (command.startsWith(QLatin1String("add")))
        emit scene.panel->inputDialog->addNewMode(1024, 768, 70, StandardCvt);
    else if (command.startsWith(QLatin1String("timing")))
        emit scene.panel->inputDialog->addNewTiming(timing);
    else
        emit scene.panel->removeMode(1280, 1024, 75);

    QCOMPARE(scene.boxes.seen.size(), 1);
    verifyBox(scene.boxes.seen.first(), QMessageBox::Warning, warning, QMessageBox::Ok);
    // The old monitor name is still in the report, so the failed command did not rebuild the tabs.
    QCOMPARE(reportOf(scene.dialog), reportBefore);
    QCOMPARE(treeOf(scene.dialog), treeBefore);
}

void CommandsTest::applyAsksToKeepMode_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Yes") << Answer::Yes;
    QTest::newRow("No") << Answer::No;
    // Pressed blind, on a screen the new mode may have left dark.
    QTest::newRow("Enter") << Answer::Enter;
    QTest::newRow("Escape") << Answer::Escape;
    QTest::newRow("close button") << Answer::Close;
}

void CommandsTest::applyAsksToKeepMode()
{
    QFETCH(Answer, answer);

    StartedScene scene;
    QVERIFY(scene.panel);
    scene.fake.model.findDisplay(0, 0)->monitorName = kSentinelMonitor;
    // The answer is queued before the command starts, because the question opens and is answered
    // inside the emit. Queued afterwards, it would come too late.
    scene.boxes.queue(boxAnswer(answer));

    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, 75);

    QCOMPARE(scene.boxes.seen.size(), 1);
    // No is the default button, so Enter pressed on a dark screen leads back to the old mode. Yes
    // has to be chosen on purpose.
    verifyBox(scene.boxes.seen.first(), QMessageBox::Question, QStringLiteral("Keep this mode?"),
              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);

    // Four of the five answers count as No; the expectations below depend on this one flag.
    const bool kept = answer == Answer::Yes;
    if (kept) {
        QCOMPARE(requestedModes(scene.fake), QStringList{QStringLiteral("1280x1024@75")});
        QCOMPARE(runningMode(scene.fake, 0), QStringLiteral("1280x1024@75"));
        // The line breaks on both sides make this match a whole line of the report. Without them a
        // longer line that happens to contain the mode would satisfy the check.
        QVERIFY(reportOf(scene.dialog).contains(QStringLiteral("\n1280x1024@75\n")));
        QVERIFY(reportOf(scene.dialog).contains(QLatin1String(kSentinelMonitor)));
    } else {
        // Back to the mode from before, and no rebuild.
        QCOMPARE(requestedModes(scene.fake),
                 (QStringList{QStringLiteral("1280x1024@75"), QStringLiteral("1920x1080@60")}));
        QCOMPARE(runningMode(scene.fake, 0), QStringLiteral("1920x1080@60"));
        QVERIFY(!reportOf(scene.dialog).contains(QLatin1String(kSentinelMonitor)));
    }
    QVERIFY(scene.fake.everyListReleasedOnce());
}

void CommandsTest::applyCurrentModeStillAsks()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::No));

    // DISPLAY1 has no override of this mode, but it is the mode the display runs, and being in the
    // display's mode list is enough for an apply to be accepted.
    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1920, 1080, 60);

    QCOMPARE(scene.boxes.seen.size(), 1);
    QCOMPARE(scene.boxes.seen.first().text, QStringLiteral("Keep this mode?"));
    // A switch to the running mode passes through 1280x1024 at 60 Hz; not
    // kept, the display runs its mode already and nothing is switched back.
    QCOMPARE(requestedModes(scene.fake),
             (QStringList{QStringLiteral("1280x1024@60"), QStringLiteral("1920x1080@60")}));
    QCOMPARE(runningMode(scene.fake, 0), QStringLiteral("1920x1080@60"));
}

void CommandsTest::applyThatDoesNotVerifySwitchesBackThenWarns_data()
{
    QTest::addColumn<bool>("runsNearRate"); // 59.94 Hz for 60; otherwise the mode does not change at all
    QTest::addColumn<int>("refreshRate");
    QTest::addColumn<QStringList>("writes");

    // In the first row 1280x1024 comes up at 59.94 Hz where 60 was asked, so a second write
    // restores the old mode. In the second row the driver reports success but changes nothing, so
    // the first write stays the only one.
    QTest::newRow("59.94 for 60") << true << 60
                                  << QStringList{QStringLiteral("1280x1024@60"), QStringLiteral("1920x1080@60")};
    // Still in the remembered mode, the display has nothing to undo.
    QTest::newRow("mode unchanged") << false << 75 << QStringList{QStringLiteral("1280x1024@75")};
}

void CommandsTest::applyThatDoesNotVerifySwitchesBackThenWarns()
{
    QFETCH(bool, runsNearRate);
    QFETCH(int, refreshRate);
    QFETCH(QStringList, writes);

    StartedScene scene;
    QVERIFY(scene.panel);
    scene.fake.model.findDisplay(0, 0)->monitorName = kSentinelMonitor;
    FakeDisplayLibrary &fake = scene.fake;
    // Minus one means that no box has appeared yet, which differs from a box shown after zero
    // writes.
    int writesWhenWarned = -1;
    scene.fake.hooks.Vrel_Display_Modes_Set = [&fake, runsNearRate](int32_t adapter, int32_t display, int32_t count,
                                                                    ModeRecord *list) {
        // The driver claims success and leaves the display as it was. The return code alone cannot
        // reveal this; the dialog has to read the mode back.
        if (!runsNearRate)
            return 0;
        // The model carries out the switch first, then the rate is altered in place, so the dialog
        // reads back 59.94. The test for a width of 1280 leaves the switch back to 1920x1080
        // alone; otherwise that one would not verify either.
        const int32_t code = fake.model.Vrel_Display_Modes_Set(adapter, display, count, list);
        ModeRecord &runs = fake.model.findDisplay(adapter, display)->modes[0];
        if (runs.width == 1280 && runs.refreshRate == 60.0f)
            runs.refreshRate = 59.94f;
        return code;
    };
    scene.boxes.whileShown = [&](QMessageBox *) { writesWhenWarned = fake.countOf("Vrel_Display_Modes_Set"); };
    fake.model.findDisplay(0, 0)->modes.push_back(fakeMode(1920, 1080, 60.0f));
    // The standard override is 1280x1024 at 75 Hz. For the row that asks for 60 Hz the mode must
    // be listed here, or the apply would be turned down before any write. Appended at the end, it
    // leaves the running mode in first place.
    fake.model.findDisplay(0, 0)->modes.push_back(fakeMode(1280, 1024, 60.0f));

    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, refreshRate);

    // The warning is the only box: a mode that did not verify is never offered for keeping.
    QCOMPARE(scene.boxes.seen.size(), 1);
    verifyBox(scene.boxes.seen.first(), QMessageBox::Warning, kApplyFailed, QMessageBox::Ok);
    QCOMPARE(requestedModes(scene.fake), writes);
    QCOMPARE(writesWhenWarned, int(writes.size())); // switched back before the warning
    QCOMPARE(runningMode(scene.fake, 0), QStringLiteral("1920x1080@60"));
    QVERIFY(!reportOf(scene.dialog).contains(QLatin1String(kSentinelMonitor)));
}

void CommandsTest::keepQuestionTellsTheTimeLeft_data()
{
    QTest::addColumn<float>("runningRate");
    QTest::addColumn<QString>("remembered");

    QTest::newRow("60 Hz") << 60.0f << QStringLiteral("1920x1080@60");
    // The mode to go back to as the driver reads it, not rounded.
    QTest::newRow("59.94 Hz") << 59.94f << QStringLiteral("1920x1080@59.94");
}

void CommandsTest::keepQuestionTellsTheTimeLeft()
{
    QFETCH(float, runningRate);
    QFETCH(QString, remembered);

    // Replaces the display's mode list before the start, so that the remembered mode has the row's
    // rate. The overrides stay, and 1280x1024@75 among them is what makes the later apply
    // possible.
    StartedScene scene([runningRate](FakeDisplayLibrary &fake) {
        fake.model.findDisplay(0, 0)->modes = {fakeMode(1920, 1080, runningRate)};
    });
    QVERIFY(scene.panel);
    QStringList told;
    // Runs while the question is open. The text is read at once, after 1 second and after 14
    // seconds, which gives 15, 14 and 1 second left. The 15th second must not pass here, or the
    // box would close before the queued Yes.
    scene.boxes.whileShown = [&](QMessageBox *box) {
        told << box->informativeText();
        scene.clock.advance(std::chrono::seconds(1));
        told << box->informativeText();
        scene.clock.advance(std::chrono::seconds(13));
        told << box->informativeText();
    };
    scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::Yes));

    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, 75);

    const QString switched = QStringLiteral("1280x1024@75 on DISPLAY1. Switching back to ") + remembered;
    QCOMPARE(told,
             (QStringList{switched + QStringLiteral(" in 15 s."), switched + QStringLiteral(" in 14 s."),
                          switched + QStringLiteral(" in 1 s.")}));
    QCOMPARE(runningMode(scene.fake, 0), QStringLiteral("1280x1024@75"));
}

void CommandsTest::keepQuestionEndsWithTheTime_data()
{
    QTest::addColumn<int>("seconds"); // that pass with the question open
    QTest::addColumn<bool>("answersYes");
    QTest::addColumn<QString>("runs");
    QTest::addColumn<QString>("said"); // after the question, for whoever comes back; empty for nothing

    // Nobody at the desk: the screen may be dark.
    QTest::newRow("time up") << 15 << false << QStringLiteral("1920x1080@60")
                             << QStringLiteral("1280x1024@75 on DISPLAY1: not kept, switched back to 1920x1080@60");
    QTest::newRow("Yes with a second left") << 14 << true << QStringLiteral("1280x1024@75") << QString();
}

void CommandsTest::keepQuestionEndsWithTheTime()
{
    QFETCH(int, seconds);
    QFETCH(bool, answersYes);
    QFETCH(QString, runs);
    QFETCH(QString, said);

    StartedScene scene;
    QVERIFY(scene.panel);
    bool closedByTheDialog = false;
    scene.boxes.whileShown = [&](QMessageBox *box) {
        // The callback also runs for the information box that follows the time-out. Without this
        // check the clock would be advanced a second time and the result for the question
        // overwritten.
        if (box->text() != QLatin1String("Keep this mode?"))
            return;
        scene.clock.advance(std::chrono::seconds(seconds));
        // Looked at right after the clock has moved and before any answer is given, so a hidden
        // box can only have been closed by the countdown.
        closedByTheDialog = !box->isVisible();
    };
    // When the time runs out nobody presses a button on the question, so no answer is queued for
    // that row.
    if (answersYes)
        scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::Yes));

    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, 75);

    QCOMPARE(scene.boxes.seen.size(), said.isEmpty() ? 1 : 2);
    QCOMPARE(closedByTheDialog, !answersYes);
    QCOMPARE(runningMode(scene.fake, 0), runs);
    // The countdown must end with the question, whichever way it was closed; left running, it
    // could go off after the mode was kept.
    QVERIFY(!scene.clock.running());
    if (!said.isEmpty()) {
        verifyBox(scene.boxes.seen.at(1), QMessageBox::Information, QStringLiteral("No answer in time."),
                  QMessageBox::Ok);
        QCOMPARE(scene.boxes.seen.at(1).informativeText, said);
    }
}

void CommandsTest::failedSwitchBackWarns_data()
{
    QTest::addColumn<int>("switchBackResult"); // what the driver answers the switch back

    // A refusal is an error code from the driver. An ignored switch back returns 0, although the
    // display still runs the new mode. Both must lead to the same warning, so the running mode
    // counts and not just the code.
    QTest::newRow("refused") << int(kFakeFailure);
    QTest::newRow("ignored") << 0;
}

void CommandsTest::failedSwitchBackWarns()
{
    QFETCH(int, switchBackResult);

    StartedScene scene;
    QVERIFY(scene.panel);
    scene.fake.model.findDisplay(0, 0)->monitorName = kSentinelMonitor;
    scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::No));
    FakeDisplayLibrary &fake = scene.fake;
    fake.hooks.Vrel_Display_Modes_Set = [&fake, switchBackResult](int32_t adapter, int32_t display, int32_t count,
                                                                  ModeRecord *list) {
        // The fake library logs a call before it runs the hook, so the count is 1 during the first
        // switch, which the model carries out. From the second call on, the row's result is
        // returned and the model is left untouched.
        if (fake.countOf("Vrel_Display_Modes_Set") > 1)
            return int32_t(switchBackResult);
        return fake.model.Vrel_Display_Modes_Set(adapter, display, count, list);
    };

    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, 75);

    QCOMPARE(scene.boxes.seen.size(), 2);
    // The first box is the keep question. The second names both modes: the one that could not be
    // restored and the one the display is left in.
    verifyBox(scene.boxes.seen.at(1), QMessageBox::Warning,
              QStringLiteral("DISPLAY1: could not switch back to 1920x1080@60; it runs 1280x1024@75"), QMessageBox::Ok);
    QCOMPARE(scene.boxes.seen.at(1).informativeText, QStringLiteral("Apply a mode the display can take."));
    QCOMPARE(runningMode(scene.fake, 0), QStringLiteral("1280x1024@75"));
    // The report shows what the display runs.
    QVERIFY(reportOf(scene.dialog).contains(QStringLiteral("\n1280x1024@75\n")));
    // Unlike a successful switch back, a failed one rebuilds the report, because the display no
    // longer runs what the report showed.
    QVERIFY(reportOf(scene.dialog).contains(QLatin1String(kSentinelMonitor)));
}

void CommandsTest::noSwitchBackOfAModeThatNoLongerRuns_data()
{
    QTest::addColumn<bool>("timeUp"); // otherwise No
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informativeText");

    const QString meanwhile = QStringLiteral("DISPLAY1: not kept; it runs 1600x1200@60 now, not 1280x1024@75 as "
                                             "switched to, so it was not switched back");
    // The finding moves between the two texts of the box. After a No it is the main text and
    // nothing follows; after a time-out the main text says that no answer came, and the finding
    // stands below it.
    QTest::newRow("No") << false << meanwhile << QString();
    QTest::newRow("time up") << true << QStringLiteral("No answer in time.") << meanwhile;
}

/* Something outside the lock (the system's own display settings) switched
 * the display while the question was open: a switch back would undo that,
 * not the mode switched to. */
void CommandsTest::noSwitchBackOfAModeThatNoLongerRuns()
{
    QFETCH(bool, timeUp);
    QFETCH(QString, text);
    QFETCH(QString, informativeText);

    StartedScene scene;
    QVERIFY(scene.panel);
    scene.boxes.whileShown = [&](QMessageBox *box) {
        if (box->text() != QLatin1String("Keep this mode?"))
            return;
        // Written straight into the model, past the library, so this foreign switch does not
        // appear in the call log. The check below can then expect exactly one logged write, the
        // dialog's own.
        scene.fake.model.findDisplay(0, 0)->modes[0] = fakeMode(1600, 1200, 60.0f);
        if (timeUp)
            scene.clock.advance(std::chrono::seconds(kKeepModeTimeoutSeconds));
    };
    if (!timeUp)
        scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::No));

    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, 75);

    // A second entry here would be a switch back, which would have replaced the mode chosen from
    // outside.
    QCOMPARE(requestedModes(scene.fake), QStringList{QStringLiteral("1280x1024@75")});
    QCOMPARE(runningMode(scene.fake, 0), QStringLiteral("1600x1200@60"));
    QCOMPARE(scene.boxes.seen.size(), 2);
    verifyBox(scene.boxes.seen.at(1), QMessageBox::Information, text, QMessageBox::Ok);
    QCOMPARE(scene.boxes.seen.at(1).informativeText, informativeText);
    // The report shows what the display runs.
    QVERIFY(reportOf(scene.dialog).contains(QStringLiteral("\n1600x1200@60\n")));
}

/* Another writer deleted the override after the tree was filled. */
void CommandsTest::applyOfAModeGoneSinceTheTreeWasBuilt()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    std::vector<ModeTimingRecord> &overrides = scene.fake.model.findDisplay(0, 0)->overrides;
    // Removes 1280x1024@75, the first of the two overrides. The tree still offers it, since the
    // dialog has not read the display again.
    overrides.erase(overrides.begin());

    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, 75);

    QCOMPARE(scene.boxes.seen.size(), 1);
    verifyBox(scene.boxes.seen.first(), QMessageBox::Warning, kApplyFailed, QMessageBox::Ok);
    QCOMPARE(scene.boxes.seen.first().informativeText,
             QStringLiteral("DISPLAY1 has no mode 1280x1024@75: it neither holds an override of it nor lists it "
                            "among its modes. Nothing was switched."));
    QCOMPARE(scene.fake.countOf("Vrel_Display_Modes_Set"), 0);
    // The refused apply still brings the tree up to date, so the operator no longer sees the mode
    // that is gone.
    QCOMPARE(treeOf(scene.dialog), (QStringList{QStringLiteral("DISPLAY1"), QStringLiteral("  1600x1200@60 Hz")}));
}

void CommandsTest::applyUnknownNameDoesNothing()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    const QString reportBefore = reportOf(scene.dialog);
    scene.fake.model.findDisplay(0, 0)->monitorName = kSentinelMonitor;

    // No display name equals or contains DISPLAY7, so neither way of finding a display applies.
    // The command ends before the modes are even read, without a box and without a rebuild.
    emit scene.panel->applyMode(QStringLiteral("DISPLAY7"), 1280, 1024, 75);

    QCOMPARE(scene.boxes.seen.size(), 0);
    QCOMPARE(scene.fake.countOf("Vrel_Display_Modes_Get"), 0);
    QCOMPARE(scene.fake.countOf("Vrel_Display_Modes_Set"), 0);
    QCOMPARE(reportOf(scene.dialog), reportBefore);
}

void CommandsTest::applyFindsTheNamedDisplay_data()
{
    QTest::addColumn<QStringList>("devices"); // in the driver's order
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("switched"); // adapter index of the display switched

    // The list index becomes the adapter index: DISPLAY10 gets 0, DISPLAY1 to DISPLAY9 get 1 to 9,
    // and DISPLAY11 gets 10. The expected indexes in the rows come from this order.
    QStringList tenFirst{QStringLiteral("DISPLAY10")};
    for (int i = 1; i <= 9; ++i)
        tenFirst << QStringLiteral("DISPLAY%1").arg(i);
    tenFirst << QStringLiteral("DISPLAY11");

    // DISPLAY1 is contained in DISPLAY10 and DISPLAY11, listed before it.
    QTest::newRow("DISPLAY1 after DISPLAY10") << tenFirst << QStringLiteral("DISPLAY1") << 1;
    QTest::newRow("DISPLAY10 itself") << tenFirst << QStringLiteral("DISPLAY10") << 0;
    QTest::newRow("DISPLAY11 last") << tenFirst << QStringLiteral("DISPLAY11") << 10;
    // Without an exact match the first name that contains it is taken.
    QTest::newRow("no exact match") << QStringList{QStringLiteral("DISPLAY2"), QStringLiteral("DISPLAY10")}
                                    << QStringLiteral("DISPLAY1") << 1;
}

void CommandsTest::applyFindsTheNamedDisplay()
{
    QFETCH(QStringList, devices);
    QFETCH(QString, name);
    QFETCH(int, switched);

    // The scene is built by hand because each row needs its own set of displays, which the
    // standard scene does not offer. The objects are still declared so that the dialog is
    // destroyed first.
    FakeDisplayLibrary fake;
    for (int i = 0; i < devices.size(); ++i)
        addScreen(fake, i, "Quen Vistra 8", "\\\\.\\" + devices[i].toStdString(), "Arvel Panel 24", 1920, 1080, 60);
    // Every display holds the same override, so the wrong display would accept the apply just as
    // well. The adapter index in the logged call is what tells them apart.
    for (FakeAdapter &adapter : fake.model.adapters)
        adapter.displays[0].overrides = {fakeOverride(1280, 1024, 75)};
    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    fake.clearLog();
    boxes.queue(MessageBoxAnswer::press(QMessageBox::Yes));

    emit dialog.findChild<ulvVideoMode *>()->applyMode(name, 1280, 1024, 75);

    const std::vector<FakeCall> sets = fake.callsOf("Vrel_Display_Modes_Set");
    QCOMPARE(sets.size(), std::size_t(1));
    // The first logged argument is the adapter index. The cast gives both sides of the comparison
    // the same type.
    QCOMPARE(sets[0].args.at(0), int64_t(switched));
    QCOMPARE(runningMode(fake, switched), QStringLiteral("1280x1024@75"));
}

void CommandsTest::panelButtonsReachTheDriver()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    auto *tree = scene.panel->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);

    // Apply the second override of DISPLAY1 and keep it.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    // Queued for the Apply click only. The later Remove asks nothing, and the single box counted
    // at the end confirms it.
    scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::Yes));
    clickWidget(scene.panel->findChild<QPushButton *>(QStringLiteral("pushButtonApply")));
    QCOMPARE(runningMode(scene.fake, 0), QStringLiteral("1600x1200@60"));
    QVERIFY(reportOf(scene.dialog).contains(QStringLiteral("\n1600x1200@60\n")));

    // Remove the first override; the rebuilt tree shows the other one only.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    // The item is looked up afresh before this click, since rebuilding a tree replaces its items
    // and a pointer from before the apply could be stale.
    clickWidget(scene.panel->findChild<QPushButton *>(QStringLiteral("pushButtonRemove")));
    QCOMPARE(treeOf(scene.dialog), (QStringList{QStringLiteral("DISPLAY1"), QStringLiteral("  1600x1200@60 Hz")}));
    QCOMPARE(scene.fake.model.findDisplay(0, 0)->overrides.size(), std::size_t(1));
    QCOMPARE(scene.boxes.seen.size(), 1);
}

// Expands to the main function, which creates the application object and runs the test class. The
// slots defined further down belong to the same class and run as well; the position of the macro
// does not limit them.
QTEST_MAIN(CommandsTest)
/* Another program may write between the writes, never during one, nor
 * between a switch and its switch back: the keep question holds the lock,
 * its countdown bounding the wait. */
void CommandsTest::commandsWriteUnderTheLockOnly()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    FakeDisplayLibrary &fake = scene.fake;
    QList<bool> heldAtWrites;
    // The hooks look at the lock in the middle of a write and then pass the call on to the model,
    // so the commands succeed and run their full course.
    fake.hooks.Vrel_Display_Modes_Set = [&](int32_t adapter, int32_t display, int32_t count, ModeRecord *list) {
        heldAtWrites << fakeLockHeld();
        return fake.model.Vrel_Display_Modes_Set(adapter, display, count, list);
    };
    fake.hooks.Vrel_Display_ModeTimingOverride_Set = [&](int32_t adapter, int32_t display, ModeTimingRecord *record,
                                                         int32_t force) {
        heldAtWrites << fakeLockHeld();
        return fake.model.Vrel_Display_ModeTimingOverride_Set(adapter, display, record, force);
    };
    bool heldAtQuestion = true;
    scene.boxes.whileShown = [&](QMessageBox *) { heldAtQuestion = fakeLockHeld(); };
    scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::No));

    scene.dialog.addOverride(1600, 900, 60, StandardCvt);
    scene.dialog.removeOverride(1600, 1200, 60);
    emit scene.panel->applyMode(QStringLiteral("DISPLAY1"), 1280, 1024, 75);

    // Four writes in this order: the added override, the removed one, the switch to 1280x1024@75,
    // and the switch back after No.
    QCOMPARE(heldAtWrites, (QList<bool>{true, true, true, true}));
    QVERIFY(heldAtQuestion);
    // Nothing may keep the lock once the last command has returned, or other programs would wait
    // for as long as the dialog is open.
    QVERIFY(!fakeLockHeld());
}

/* As long as drellikctl waits, then the holder is named. */
void CommandsTest::commandWarnsWhenTheLockIsHeldElsewhere()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    setFakeLockHolder(kOtherHolder);
    bool waitingAfterFourSeconds = false;
    // addOverride returns only when its wait is over, so the clock has to be moved from inside. A
    // timer of zero fires in the event loop that runs during the wait. One second before the limit
    // the wait must still be on; the last second ends it.
    QTimer::singleShot(0, [&] {
        scene.clock.advance(std::chrono::seconds(kDefaultLockWaitSeconds - 1));
        waitingAfterFourSeconds = scene.clock.running();
        scene.clock.advance(std::chrono::seconds(1));
    });
    scene.dialog.addOverride(1600, 900, 60, StandardCvt);
    // The holder is set outside the scene and would outlast it, so it is cleared before the
    // checks, any of which may leave the test early.
    setFakeLockHolder("");

    QVERIFY(waitingAfterFourSeconds);
    QCOMPARE(scene.boxes.seen.size(), 1);
    verifyBox(scene.boxes.seen.first(), QMessageBox::Warning, kAddFailed, QMessageBox::Ok);
    QCOMPARE(scene.boxes.seen.first().informativeText, kLockBusyAdvice);
    QCOMPARE(scene.fake.countOf("Vrel_Display_ModeTimingOverride_Set"), 0);
}

void CommandsTest::lockWaitKeepsTheWindowResponsive_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("driverCall"); // made once the lock is had

    // The driver call named in each row belongs to the command that waits, and it is expected
    // exactly once.
    QTest::newRow("add") << QStringLiteral("add") << QStringLiteral("Vrel_Display_ModeTimingOverride_Set");
    QTest::newRow("remove") << QStringLiteral("remove") << QStringLiteral("Vrel_Display_ModeTimingOverride_Set");
    QTest::newRow("apply") << QStringLiteral("apply") << QStringLiteral("Vrel_Display_Modes_Set");
}

void CommandsTest::lockWaitKeepsTheWindowResponsive()
{
    QFETCH(QString, command);
    QFETCH(QString, driverCall);

    StartedScene scene;
    QVERIFY(scene.panel);
    setFakeLockHolder(kOtherHolder);
    bool firedWhileWaiting = false;
    int commandsWhileWaiting = 0;
    // Fires during the wait of the command started below. It tries two more commands, records that
    // neither reached the driver, then frees the lock and moves the clock so that the waiting
    // command can try again.
    QTimer::singleShot(0, [&] {
        firedWhileWaiting = scene.clock.running();
        // Refused while the first one waits.
        scene.dialog.addOverride(1024, 768, 70, StandardCvt);
        emit scene.panel->removeMode(1600, 1200, 60);
        commandsWhileWaiting = scene.fake.countOf("Vrel_Display_ModeTimingOverride_Set");
        setFakeLockHolder("");
        scene.clock.advance(std::chrono::seconds(1));
    });
    // Used by the apply row, where Yes keeps the new mode. A No would add a switch back and make
    // it two driver calls instead of one.
    scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::Yes));

    runCommand(scene, command);
    // Clears the holder a second time in case the command came back without waiting and the timer
    // never fired, so that the next test finds the lock free.
    setFakeLockHolder("");

    QVERIFY(firedWhileWaiting);
    QCOMPARE(commandsWhileWaiting, 0);
    // Exactly one call means that the first command went through and that the two refused during
    // the wait were dropped, not carried out later.
    QCOMPARE(scene.fake.countOf(driverCall.toStdString()), 1);
    // A refused command must not bring up a warning. Add and remove show no box at all; apply
    // shows its keep question.
    for (const SeenMessageBox &box : std::as_const(scene.boxes.seen))
        QCOMPARE(box.icon, QMessageBox::Question);
}

void CommandsTest::noLockHeldWhileABoxIsOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<bool>>("taken"); // whether another writer has the lock, box by box

    QTest::newRow("add refused by the driver") << QStringLiteral("add") << QList<bool>{true};
    QTest::newRow("remove refused by the driver") << QStringLiteral("remove") << QList<bool>{true};
    // Between a switch and its switch back nobody else switches: drellikctl
    // apply waits, as long as it waits, and gives up.
    QTest::newRow("keep question") << QStringLiteral("apply") << QList<bool>{false};
    QTest::newRow("apply that does not verify") << QStringLiteral("apply unverified") << QList<bool>{true};
    QTest::newRow("mode gone") << QStringLiteral("apply absent") << QList<bool>{true};
    // Two boxes appear here: the question, with the lock still held, and the warning about the
    // failed switch back, by which time the lock has been let go.
    QTest::newRow("switch back refused") << QStringLiteral("apply not back") << QList<bool>{false, true};
}

/* Another program may change the displays while the operator reads a
 * message; not while the keep question is open. */
void CommandsTest::noLockHeldWhileABoxIsOpen()
{
    QFETCH(QString, command);
    QFETCH(QList<bool>, taken);

    StartedScene scene;
    QVERIFY(scene.panel);
    FakeDisplayLibrary &fake = scene.fake;
    // Concerns the add and remove rows. The apply rows write no override, so the scripted failure
    // does not touch them.
    scene.fake.scriptResults("Vrel_Display_ModeTimingOverride_Set", {kFakeFailure});
    // Success is reported without any change, so the mode read back does not match and the warning
    // appears instead of the question.
    if (command == QLatin1String("apply unverified"))
        fake.hooks.Vrel_Display_Modes_Set = [](int32_t, int32_t, int32_t, ModeRecord *) { return 0; };
    if (command == QLatin1String("apply not back"))
        fake.hooks.Vrel_Display_Modes_Set = [&fake](int32_t adapter, int32_t display, int32_t count, ModeRecord *list) {
            // The first switch goes through and brings up the question. The next call is the
            // switch back, and it fails.
            if (fake.countOf("Vrel_Display_Modes_Set") > 1)
                return kFakeFailure;
            return fake.model.Vrel_Display_Modes_Set(adapter, display, count, list);
        };
    // Without its override, and with 1280x1024@75 not among the display's modes, the apply finds
    // nothing to switch to and only warns.
    if (command == QLatin1String("apply absent"))
        fake.model.findDisplay(0, 0)->overrides.clear();
    QList<bool> takenByAnother;
    // Plays the other program: each time a box is open it tries to take the lock. The wait of 0
    // seconds gives the answer at once, so a held lock does not stall the open box.
    scene.boxes.whileShown = [&](QMessageBox *) {
        DisplayLock another;
        takenByAnother << (another.take("drellikctl add 1600x900@60", 0) == DisplayLock::Result::Taken);
    };
    scene.boxes.queue(MessageBoxAnswer::press(QMessageBox::No));

    runCommand(scene, command);

    QCOMPARE(takenByAnother, taken);
}

void CommandsTest::roomRuleCountsWhatTheDriverHoldsNow_data()
{
    QTest::addColumn<int>("atStart");   // overrides the display holds when the dialog reads them
    QTest::addColumn<int>("beforeAdd"); // after another writer had its turn
    QTest::addColumn<bool>("written");

    // In both rows the dialog's own count is out of date when the add comes. Going by it would
    // write to a full display in the first row and refuse a display with room in the second.
    QTest::newRow("filled by another writer") << 2 << int(kMaxOverrides) << false;
    QTest::newRow("emptied by another writer") << int(kMaxOverrides) << 2 << true;
}

void CommandsTest::roomRuleCountsWhatTheDriverHoldsNow()
{
    QFETCH(int, atStart);
    QFETCH(int, beforeAdd);
    QFETCH(bool, written);

    const auto fill = [](FakeDisplayLibrary &fake, int count) {
        std::vector<ModeTimingRecord> &overrides = fake.model.findDisplay(0, 0)->overrides;
        // Cuts the list back to the standard two before filling it, so the helper can shrink a
        // full display as well as fill one. For a count of 4 it appends 672x480 and 688x480.
        overrides.resize(2);
        for (int i = 2; i < count; ++i)
            overrides.push_back(fakeOverride(640 + 16 * i, 480, 60));
    };
    StartedScene scene([&](FakeDisplayLibrary &fake) { fill(fake, atStart); });
    QVERIFY(scene.panel);
    // Done after the dialog has started and without telling it, as another writer would.
    fill(scene.fake, beforeAdd);

    scene.dialog.addOverride(1024, 768, 70, StandardCvt);

    QCOMPARE(scene.fake.countOf("Vrel_Display_ModeTimingOverride_Set"), written ? 1 : 0);
    QCOMPARE(scene.boxes.seen.size(), written ? 0 : 1);
    // The tree shows what the driver holds, the other writer's work too.
    QCOMPARE(treeOf(scene.dialog).size(), 1 + beforeAdd + (written ? 1 : 0));
}

void CommandsTest::treeFollowsOtherWritersOnActivation_data()
{
    QTest::addColumn<bool>("otherWrites");
    QTest::newRow("another writer added an override") << true;
    // The operator's place in the tree stays.
    QTest::newRow("nothing changed") << false;
}

void CommandsTest::treeFollowsOtherWritersOnActivation()
{
    QFETCH(bool, otherWrites);

    StartedScene scene;
    QVERIFY(scene.panel);
    auto *tree = scene.panel->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    // A second window takes the activation away first. If the dialog were active all along,
    // activating it would change nothing and the tree would have no occasion to follow.
    QWidget elsewhere;
    scene.dialog.show();
    elsewhere.show();
    elsewhere.activateWindow();
    // The window system activates windows in its own time, so the test waits until it has happened
    // before going on.
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // The second override is selected while the dialog is in the background; whether this
    // selection survives shows if the tree was rebuilt without need.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    if (otherWrites)
        scene.fake.model.findDisplay(0, 0)->overrides.push_back(fakeOverride(720, 400, 70));

    scene.dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&scene.dialog));

    QStringList expected{QStringLiteral("DISPLAY1"), QStringLiteral("  1280x1024@75 Hz"),
                         QStringLiteral("  1600x1200@60 Hz")};
    if (otherWrites)
        expected << QStringLiteral("  720x400@70 Hz");
    QCOMPARE(treeOf(scene.dialog), expected);
    if (!otherWrites) {
        // A rebuilt tree would have lost the selection. The pointer is verified first because the
        // next line reads the item's text.
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("1600x1200@60 Hz"));
    }
}

/* The dialog shows the live rate rounded once; the record holds it as the
 * driver's tools compute it, with a single-precision quotient first. */
void CommandsTest::detailedRateShownAndWrittenDiffer()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    const InputDialogForm form(scene.panel->inputDialog);
    form.spinBoxHTotal->setValue(800);
    form.spinBoxHDisplay->setValue(640);
    form.spinBoxHSyncStart->setValue(656);
    form.spinBoxHSyncWidth->setValue(96);
    form.spinBoxVTotal->setValue(525);
    form.spinBoxVDisplay->setValue(480);
    form.spinBoxVSyncStart->setValue(490);
    form.spinBoxVSyncWidth->setValue(2);
    // The numbers are chosen to hit a tie: 52,710,000 / (800 x 525) is exactly 125.5. Rounded once
    // it becomes 126, while the slightest loss in a single-precision step before the rounding
    // brings it down to 125.
    form.spinBoxPxlClock->setValue(52710);
    QCOMPARE(form.spinBoxDetailedFreq->value(), 126);

    // The signal is emitted directly, without a simulated click, because the form acts as soon as
    // the button goes down.
    emit form.buttonDetailOK->pressed();

    const std::vector<FakeCall> writes = scene.fake.callsOf("Vrel_Display_ModeTimingOverride_Set");
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writtenOverride(writes.front()).refreshRate, 125);
}

/* drellikctl and the override file take what the form's fields take. */
void CommandsTest::formRangesAreTheInputRanges()
{
    StartedScene scene;
    QVERIFY(scene.panel);
    const InputDialogForm form(scene.panel->inputDialog);
    // Pairs each whole-number field with the range it must share. A change to one of these ranges
    // that does not reach the form, or the other way round, fails here.
    const std::pair<QSpinBox *, InputRange> fields[] = {
        {form.spinBoxHRes, kDriverSizeRange},         {form.spinBoxVRes, kDriverSizeRange},
        {form.spinBoxHTotal, kRecordFieldRange},      {form.spinBoxHDisplay, kRecordFieldRange},
        {form.spinBoxHSyncStart, kRecordFieldRange},  {form.spinBoxHSyncWidth, kRecordFieldRange},
        {form.spinBoxVTotal, kRecordFieldRange},      {form.spinBoxVDisplay, kRecordFieldRange},
        {form.spinBoxVSyncStart, kRecordFieldRange},  {form.spinBoxVSyncWidth, kRecordFieldRange},
        {form.spinBoxPxlClock, kDialogClockKHzRange},
    };
    for (const auto &[box, range] : fields) {
        QCOMPARE(box->minimum(), int(range.minimum));
        QCOMPARE(box->maximum(), int(range.maximum));
    }
    // The rate field takes fractions and is therefore no QSpinBox, so it cannot join the list
    // above and its limits are compared as doubles.
    QCOMPARE(form.spinBoxFreq->minimum(), double(kDriverRateRange.minimum));
    QCOMPARE(form.spinBoxFreq->maximum(), double(kDriverRateRange.maximum));
}

void CommandsTest::rateTypedOnBasicTiming_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("standard"); // the radio button's name
    QTest::addColumn<int>("written");      // the rate written; 0 for nothing written
    QTest::addColumn<QString>("why");      // the warning's reason; empty for none

    // A fractional rate is refused for all three standards. The reason quotes the rate as typed
    // and names the standard in lower case, so each row spells out its own text.
    QTest::newRow("59.94 by CVT") << "59.94"
                                  << "radioButtonCVT" << 0
                                  << "1920x1080@59.94: the driver computes cvt from whole hertz; 59.94 is not whole: "
                                     "use CVT-RB2 in the Timing Calculator or a detailed timing";
    QTest::newRow("23.976 by GTF") << "23.976"
                                   << "radioButtonGTF" << 0
                                   << "1920x1080@23.976: the driver computes gtf from whole hertz; 23.976 is not "
                                      "whole: use CVT-RB2 in the Timing Calculator or a detailed timing";
    QTest::newRow("59.94 by DMT") << "59.94"
                                  << "radioButtonDMT" << 0
                                  << "1920x1080@59.94: the driver computes dmt from whole hertz; 59.94 is not whole: "
                                     "use CVT-RB2 in the Timing Calculator or a detailed timing";
    // Zeros after the point leave the rate whole.
    QTest::newRow("60.00") << "60.00"
                           << "radioButtonCVT" << 60 << QString();
    // A plain whole number, to show that the field needs no decimal point.
    QTest::newRow("75") << "75"
                        << "radioButtonCVT" << 75 << QString();
}

/* Typed as the operator types it: a point was dropped by a field of whole
 * numbers, and 59.94 asked the driver for 599 Hz. */
void CommandsTest::rateTypedOnBasicTiming()
{
    QFETCH(QString, typed);
    QFETCH(QString, standard);
    QFETCH(int, written);
    QFETCH(QString, why);

    StartedScene scene;
    QVERIFY(scene.panel);
    ulvVideoModeInputDlg *input = scene.panel->inputDialog;
    const InputDialogForm form(input);
    // Brings up the form on the page with these fields, so that the key presses below go to a
    // visible widget.
    input->showOnBasicTiming();
    form.spinBoxHRes->setValue(1920);
    form.spinBoxVRes->setValue(1080);
    input->findChild<QRadioButton *>(standard)->setChecked(true);
    // With the old content selected, the first key replaces it. Otherwise the digits would be
    // added to the rate already there.
    form.spinBoxFreq->selectAll();
    // Single key presses pass through the field's own checking of input, which setValue would
    // bypass; a point that the field swallows shows up only this way.
    QTest::keyClicks(form.spinBoxFreq, typed);
    // Return sends the form, so no button has to be clicked.
    QTest::keyClick(form.spinBoxFreq, Qt::Key_Return);

    const std::vector<FakeCall> writes = scene.fake.callsOf("Vrel_Display_ModeTimingOverride_Set");
    QCOMPARE(writes.size(), std::size_t(written ? 1 : 0));
    if (written) {
        QCOMPARE(writtenOverride(writes.front()).refreshRate, written);
        QCOMPARE(scene.boxes.seen.size(), 0);
        // The remaining checks concern the warning, which a rate that was written does not bring
        // up.
        return;
    }
    QCOMPARE(scene.boxes.seen.size(), 1);
    verifyBox(scene.boxes.seen.first(), QMessageBox::Warning, kAddFailed, QMessageBox::Ok);
    QCOMPARE(scene.boxes.seen.first().informativeText, why);
    // The form stays as typed, for the operator to take another way.
    QVERIFY(input->isVisible());
    // The text is compared, not the value, so even a reformatted or rounded entry would be
    // noticed.
    QCOMPARE(form.spinBoxFreq->text(), typed);
}

#include "CommandsTest.moc"
