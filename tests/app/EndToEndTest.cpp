// SPDX-License-Identifier: MIT
/*
 * The whole program on the simulated display driver: the real platform
 * layer loads libtarnixvrelxx.so from the directory of this test, which is
 * the program's own. The driver's side is read back through its companion
 * command, tarnix-vrelsim, not through Drellik's own view.
 */
#include "DisplayMonitor.h"
#include "MonitorEdidReasons.h"
#include "AppTestSupport.h"
#include "InputDialogForm.h"
#include "MessageBoxAnswerer.h"
#include "ulvMavrin.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"
#include "timing/StandardTable.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

/* The simulated machine. Its first head holds one override, 1024x768 at
 * 75 Hz. On Windows the running mode is Windows' own, and Wine's headless
 * display is one head at 1024x768, 60 Hz, so there the machine is that
 * head alone; and since the simulated driver does not switch Windows' mode,
 * the report there does not follow a switch. */
struct Machine {
    const char *topology;
    QStringList displays;
    QString startReport;
    QString runningMode;
    int runningWidth;
    int runningHeight;
    bool reportFollowsSwitch;
};
#ifdef _WIN32
const Machine kMachine{"wine-panel.json",
                       {QStringLiteral("DISPLAY1")},
                       QStringLiteral("DISPLAY1\nTarnix Quen Workstation 8\nArvel Panel 24\n1024x768@60\n\n"),
                       QStringLiteral("1024x768@60"),
                       1024,
                       768,
                       false};
#else
const Machine kMachine{"two-panels.json",
                       {QStringLiteral("DISPLAY1"), QStringLiteral("DISPLAY2")},
                       QStringLiteral("DISPLAY1\nTarnix Quen Workstation 8\nArvel Panel 24\n1920x1200@60\n\n"
                                      "DISPLAY2\nTarnix Quen Workstation 8\nArvel Panel 19\n1280x1024@60\n\n"),
                       QStringLiteral("1920x1200@60"),
                       1920,
                       1200,
                       true};
#endif

/* Runs the simulator's companion command and returns what it printed. */
QString simulator(const QString &command)
{
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tarnix-vrelsim"), {command});
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<tarnix-vrelsim %1 failed: %2>")
            .arg(command, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

/* Enters WxH@R on Basic Timing, picks the standard by its radio button's
 * text and presses OK. */
void addOnBasicTiming(ulvVideoModeInputDlg *input, const QString &mode, const QString &standard)
{
    const InputDialogForm form(input);
    const QStringList size = mode.section(QLatin1Char('@'), 0, 0).split(QLatin1Char('x'));
    form.spinBoxHRes->setValue(size[0].toInt());
    form.spinBoxVRes->setValue(size[1].toInt());
    form.spinBoxFreq->setValue(mode.section(QLatin1Char('@'), 1).toInt());
    input->findChild<QRadioButton *>(QStringLiteral("radioButton") + standard)->setChecked(true);
    QTest::mousePress(form.buttonBasicOK, Qt::LeftButton);
}

/* Runs drellikctl as an operator would and returns the lines it wrote to
 * standard error. */
QStringList drellikctlErrors(const QStringList &arguments)
{
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/drellikctl"), arguments);
    // No time limit of its own on a busy machine: the test's is CTest's.
    if (!process.waitForFinished(-1))
        return {QStringLiteral("<drellikctl did not finish>")};
    // A Windows console program ends its lines with CR LF.
    return QString::fromLocal8Bit(process.readAllStandardError())
        .remove(QLatin1Char('\r'))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/* The lines of `tarnix-vrelsim show` for one display, from its "Display"
 * line to the next display or adapter. */
QString driverSideOf(const QString &shown, int displayIndex)
{
    const QString start = QStringLiteral("  Display %1:").arg(displayIndex);
    const int from = shown.indexOf(start);
    if (from < 0)
        return QString();
    int to = shown.indexOf(QRegularExpression(QStringLiteral("\n(Adapter|  Display) ")), from + 1);
    return shown.mid(from, to < 0 ? -1 : to - from);
}

/* Runs the event loop as main does, for at most 20 s. */
int runEventLoop()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(20000);
    return QApplication::exec();
}

QTreeWidgetItem *overrideItem(const ulvMavrin &dialog, int display, const QString &text)
{
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QTreeWidgetItem *item = tree ? tree->topLevelItem(display) : nullptr;
    for (int i = 0; item && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text)
            return item->child(i);
    }
    return nullptr;
}

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startReportAndQuit();
    void runEnds_data();
    void runEnds();
    void addOverride_data();
    void addOverride();
    void refusalExplained_data();
    void refusalExplained();
    void calculatorWritesWhatDrellikctlAdds();
    void removeOverride();
    void applyOverride_data();
    void applyOverride();
    void applyWithoutAWayBack_data();
    void applyWithoutAWayBack();
    void reportAgreesWithList_data();
    void reportAgreesWithList();

private:
    /* Opens the input dialog with Add, as the operator does. */
    ulvVideoModeInputDlg *openInputDialog(ulvMavrin &dialog);

    QTemporaryDir files;
};

void EndToEndTest::initTestCase()
{
    QVERIFY(files.isValid());
    qputenv("TARNIX_VREL_SIM_CONFIG", QByteArray(DRELLIK_FIXTURE_DIR "/") + kMachine.topology);
    qputenv("TARNIX_VREL_SIM_STATE", QFile::encodeName(files.filePath(QStringLiteral("state.json"))));
}

void EndToEndTest::init()
{
    const QString reset = simulator(QStringLiteral("reset"));
    QVERIFY2(!reset.startsWith(QLatin1Char('<')), qPrintable(reset));
}

ulvVideoModeInputDlg *EndToEndTest::openInputDialog(ulvMavrin &dialog)
{
    auto *panel = dialog.findChild<ulvVideoMode *>();
    clickWidget(panel->findChild<QPushButton *>(QStringLiteral("pushButtonAdd")));
    return panel->inputDialog->isVisible() ? panel->inputDialog : nullptr;
}

void EndToEndTest::startReportAndQuit()
{
    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    QCOMPARE(reportOf(dialog), kMachine.startReport);
    QStringList tree = kMachine.displays;
    tree.insert(1, QStringLiteral("  1024x768@75 Hz"));
    QCOMPARE(treeOf(dialog), tree);

    // The driver's timing of the running mode.
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxShowTiming"))->setChecked(true);
    const QStringList lines = reportOf(dialog).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 5 && lines[4].startsWith(QStringLiteral("HTotal: "))
                 && lines[4].contains(QStringLiteral("HDisplayed: %1").arg(kMachine.runningWidth))
                 && lines[5].contains(QStringLiteral("VDisplayed: %1").arg(kMachine.runningHeight)),
             qPrintable(reportOf(dialog)));

    dialog.show();
    QTimer::singleShot(
        0, &dialog, [&dialog] { pressAndDragOff(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonQuit"))); });
    QCOMPARE(runEventLoop(), 0);
    QCOMPARE(boxes.seen.size(), 0);
}

void EndToEndTest::runEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("inputDialogOpen");
    QTest::addColumn<QString>("inputDialogClosing");

    // How the main window is left, whether the input dialog shows then, and
    // how that dialog is closed after. The input dialog is a window of its
    // own: while it shows, closing the main window leaves the program
    // running, and Quit does not wait for it.
    QTest::newRow("Escape") << QStringLiteral("Escape") << false << QString();
    QTest::newRow("Quit, input dialog open") << QStringLiteral("Quit") << true << QString();
    QTest::newRow("Escape, input dialog open, then its Escape")
        << QStringLiteral("Escape") << true << QStringLiteral("Escape");
    QTest::newRow("close button, input dialog open, then its close button")
        << QStringLiteral("close") << true << QStringLiteral("close");
    QTest::newRow("Escape, input dialog open, then its Cancel")
        << QStringLiteral("Escape") << true << QStringLiteral("Cancel");
}

void EndToEndTest::runEnds()
{
    QFETCH(QString, ending);
    QFETCH(bool, inputDialogOpen);
    QFETCH(QString, inputDialogClosing);

    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    dialog.show();
    ulvVideoModeInputDlg *input = inputDialogOpen ? openInputDialog(dialog) : nullptr;
    QVERIFY(input || !inputDialogOpen);

    bool inputDialogShownAlone = false;
    QTimer::singleShot(0, &dialog, [&] {
        if (ending == QLatin1String("Quit"))
            clickWidget(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonQuit")));
        else if (ending == QLatin1String("Escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        if (inputDialogClosing.isEmpty())
            return;
        // Queued behind whatever closing the main window set off: a program
        // that ended with it never gets here.
        QTimer::singleShot(0, &dialog, [&] {
            inputDialogShownAlone = !dialog.isVisible() && input->isVisible();
            if (inputDialogClosing == QLatin1String("Escape"))
                QTest::keyClick(input, Qt::Key_Escape);
            else if (inputDialogClosing == QLatin1String("Cancel"))
                QTest::mousePress(InputDialogForm(input).buttonBasicCancel, Qt::LeftButton);
            else
                input->close();
        });
    });
    QCOMPARE(runEventLoop(), 0);
    QCOMPARE(dialog.isVisible(), ending == QLatin1String("Quit"));
    QCOMPARE(inputDialogShownAlone, !inputDialogClosing.isEmpty());
}

void EndToEndTest::addOverride_data()
{
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("treeText");
    QTest::addColumn<QString>("driverText");

    QTest::newRow("CVT") << QStringLiteral("CVT") << QStringLiteral("1600x900@60 Hz")
                         << QStringLiteral("1600x900@60 Hz CVT:");
    QTest::newRow("GTF") << QStringLiteral("GTF") << QStringLiteral("1152x864@70 Hz")
                         << QStringLiteral("1152x864@70 Hz GTF:");
    QTest::newRow("DMT") << QStringLiteral("DMT") << QStringLiteral("1280x960@60 Hz")
                         << QStringLiteral("1280x960@60 Hz DMT:");
    QTest::newRow("detailed") << QStringLiteral("detailed") << QStringLiteral("1280x720@60 Hz")
                              << QStringLiteral("1280x720@60 Hz detailed: hTotal 1650 hDisplay 1280 hSyncStart 1390 "
                                                "hSyncWidth 40 vTotal 750 vDisplay 720 vSyncStart 725 vSyncWidth 5 "
                                                "pixelClock 74.25 MHz progressive");
}

void EndToEndTest::addOverride()
{
    QFETCH(QString, standard);
    QFETCH(QString, treeText);
    QFETCH(QString, driverText);

    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    dialog.show();
    ulvVideoModeInputDlg *input = openInputDialog(dialog);
    QVERIFY(input);
    const InputDialogForm form(input);

    if (standard == QLatin1String("detailed")) {
        form.tabVideoMode->setCurrentWidget(form.tabDetailed);
        form.spinBoxHTotal->setValue(1650);
        form.spinBoxHDisplay->setValue(1280);
        form.spinBoxHSyncStart->setValue(1390);
        form.spinBoxHSyncWidth->setValue(40);
        form.spinBoxVTotal->setValue(750);
        form.spinBoxVDisplay->setValue(720);
        form.spinBoxVSyncStart->setValue(725);
        form.spinBoxVSyncWidth->setValue(5);
        form.spinBoxPxlClock->setValue(74250);
        QTest::mousePress(form.buttonDetailOK, Qt::LeftButton);
    } else {
        addOnBasicTiming(input, treeText.section(QLatin1Char(' '), 0, 0), standard);
    }

    QCOMPARE(boxes.seen.size(), 0);
    QVERIFY(!input->isVisible());
    // Added on every display, as the tree and the driver itself show.
    const QString shown = simulator(QStringLiteral("show"));
    for (int display = 0; display < kMachine.displays.size(); ++display) {
        QVERIFY(overrideItem(dialog, display, treeText));
        QVERIFY2(driverSideOf(shown, display).contains(driverText), qPrintable(shown));
    }
    QVERIFY2(driverSideOf(shown, 0).contains(QStringLiteral("1024x768@75 Hz DMT:")), qPrintable(shown));
}

void EndToEndTest::refusalExplained_data()
{
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("mode");

    // Clocks beyond the monitors' limits, a rate below them, and a mode the
    // standard has no timing for.
    QTest::newRow("CVT, 4K") << QStringLiteral("CVT") << QStringLiteral("3840x2160@60");
    QTest::newRow("GTF, 1440p at 120 Hz") << QStringLiteral("GTF") << QStringLiteral("2560x1440@120");
    QTest::newRow("CVT, 20 Hz") << QStringLiteral("CVT") << QStringLiteral("800x600@20");
    QTest::newRow("DMT, not listed") << QStringLiteral("DMT") << QStringLiteral("3840x2160@60");
}

/* A mode the driver refuses is explained in the warning as drellikctl
 * explains it, in the same words. */
void EndToEndTest::refusalExplained()
{
    QFETCH(QString, standard);
    QFETCH(QString, mode);

    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    dialog.show();
    ulvVideoModeInputDlg *input = openInputDialog(dialog);
    QVERIFY(input);
    addOnBasicTiming(input, mode, standard);

    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.first().text, QStringLiteral("Could not add video mode!"));
    const QString told = boxes.seen.first().informativeText;
    QVERIFY(told.startsWith(mode + QStringLiteral(" by ") + standard.toLower()));
    const QStringList ctlSays =
        drellikctlErrors({QStringLiteral("add"), mode, QStringLiteral("--standard"), standard.toLower()});
    QVERIFY2(ctlSays.contains(told), qPrintable(told + QStringLiteral("\nnot in\n") + ctlSays.join(QLatin1Char('\n'))));
}

/* The keys an operator presses, counted, each to where the keyboard
 * sends it: the focused widget of the active window. */
struct Keyboard {
    int presses = 0;

    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // What the window system has queued (a window activated) comes
        // before the key, as it would for the operator.
        QCoreApplication::processEvents();
        QWidget *window = QApplication::activeWindow();
        if (window == nullptr)
            return false;
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
        ++presses;
        return true;
    }
    /* The mode's own characters, which every way of entering it takes;
     * a Tab between its numbers is its "x" or "@". */
    void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void separate() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
};

/* How many rows up the calculator's list of standards, the table's rows
 * this program computes, the second standard stands from the first. */
int calculatorStepsBetween(DisplayTiming::Standard from, DisplayTiming::Standard to)
{
    int steps = 0;
    bool counting = false;
    for (const DisplayTiming::StandardRow &row : DisplayTiming::standardRows()) {
        if (!row.computedHere())
            continue;
        if (row.standard == to)
            counting = true;
        if (row.standard == from)
            return steps;
        steps += counting ? 1 : 0;
    }
    return -1;
}

/* The driver's records of the overrides, every member of each, as the
 * simulator keeps them in its state file. */
QJsonArray overrideRecords(const QString &stateFile)
{
    QFile file(stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonArray records;
    for (const QJsonValue display : QJsonDocument::fromJson(file.readAll())[QLatin1String("displays")].toArray())
        records.append(display[QLatin1String("overrides")]);
    return records;
}

/* 3840x2160@60 by CVT-RB2 from Add, by keyboard: the mode on Basic Timing,
 * the calculator by its mnemonic, the arrow keys to CVT-RB2 from Basic
 * Timing's GTF, Enter to use the timing and Enter for OK: at most six
 * keys besides the mode's own text (its digits, and a Tab for each "x"
 * and "@"). The driver holds
 * the record drellikctl writes for the same mode and standard, member for
 * member. */
void EndToEndTest::calculatorWritesWhatDrellikctlAdds()
{
    const QByteArray machine = qgetenv("TARNIX_VREL_SIM_CONFIG");
    qputenv("TARNIX_VREL_SIM_CONFIG", QByteArray(DRELLIK_EXAMPLE_DIR "/4k-monitor.json"));
    const auto restore = qScopeGuard([&machine] { qputenv("TARNIX_VREL_SIM_CONFIG", machine); });
    const QString stateFile = files.filePath(QStringLiteral("state.json"));
    QVERIFY(!simulator(QStringLiteral("reset")).startsWith(QLatin1Char('<')));
    // Its monitor gives no EDID: drellikctl says so, and only that.
    QCOMPARE(drellikctlErrors({QStringLiteral("add"), QStringLiteral("3840x2160@60"), QStringLiteral("--standard"),
                               QStringLiteral("cvt-rb2")}),
             QStringList{QString::fromStdString(
                 notCheckedText({{"DISPLAY1", DisplayPlatform::noEdidReason("\\\\.\\DISPLAY1")}}))});
    const QJsonArray byDrellikctl = overrideRecords(stateFile);
    QVERIFY(!simulator(QStringLiteral("reset")).startsWith(QLatin1Char('<')));

    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    dialog.show();
    ulvVideoModeInputDlg *input = openInputDialog(dialog);
    QVERIFY(input);
    QVERIFY(QTest::qWaitForWindowActive(input));
    Keyboard keys;
    keys.type(QStringLiteral("3840"));
    keys.separate();
    keys.type(QStringLiteral("2160"));
    keys.separate();
    keys.type(QStringLiteral("60"));
    QVERIFY(keys.press(Qt::Key_C, Qt::AltModifier));
    for (int step = 0; step < calculatorStepsBetween(DisplayTiming::Standard::Gtf,
                                                     DisplayTiming::Standard::CvtReducedBlanking2);
         ++step)
        QVERIFY(keys.press(Qt::Key_Up));
    QVERIFY(keys.press(Qt::Key_Return));
    QVERIFY(keys.press(Qt::Key_Return));

    QVERIFY2(keys.presses <= 6, qPrintable(QString::number(keys.presses)));
    QCOMPARE(boxes.seen.size(), 0);
    QVERIFY(!input->isVisible());
    QCOMPARE(overrideRecords(stateFile), byDrellikctl);
    QVERIFY(!byDrellikctl.isEmpty());
}

void EndToEndTest::removeOverride()
{
    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    dialog.show();

    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    tree->setCurrentItem(overrideItem(dialog, 0, QStringLiteral("1024x768@75 Hz")));
    clickWidget(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRemove")));

    QCOMPARE(boxes.seen.size(), 0);
    QCOMPARE(treeOf(dialog), kMachine.displays);
    const QString shown = simulator(QStringLiteral("show"));
    QVERIFY2(driverSideOf(shown, 0).contains(QStringLiteral("Overrides: 0 of 10")), qPrintable(shown));
}

void EndToEndTest::applyOverride_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("drellikctlMeanwhile"); // drellikctl apply --yes while the question is open
    QTest::newRow("Yes") << true << false;
    QTest::newRow("No") << false << false;
    // The window holds the lock through its question: drellikctl gives up,
    // and the switch back undoes nothing of its.
    QTest::newRow("No, drellikctl apply meanwhile") << false << true;
}

void EndToEndTest::applyOverride()
{
    QFETCH(bool, keep);
    QFETCH(bool, drellikctlMeanwhile);

    MessageBoxAnswerer boxes;
    QString shownWhileAsked;
    QStringList drellikctlSaid;
    boxes.whileShown = [&](QMessageBox *) {
        shownWhileAsked = simulator(QStringLiteral("show"));
        if (drellikctlMeanwhile)
            drellikctlSaid = drellikctlErrors({QStringLiteral("apply"), kMachine.displays.first(), kMachine.runningMode,
                                               QStringLiteral("--yes"), QStringLiteral("--wait"), QStringLiteral("0")});
    };
    boxes.queue(MessageBoxAnswer::press(keep ? QMessageBox::Yes : QMessageBox::No));
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    dialog.show();

    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    tree->setCurrentItem(overrideItem(dialog, 0, QStringLiteral("1024x768@75 Hz")));
    clickWidget(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonApply")));

    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.first().text, QStringLiteral("Keep this mode?"));
    // The question is asked while the display runs the new mode.
    QVERIFY2(driverSideOf(shownWhileAsked, 0).contains(QStringLiteral("Current mode: 1024x768@75.00 Hz")),
             qPrintable(shownWhileAsked));

    const QString shown = simulator(QStringLiteral("show"));
    const QString expectedMode = keep ? QStringLiteral("1024x768@75") : kMachine.runningMode;
    QVERIFY2(
        driverSideOf(shown, 0).contains(QStringLiteral("Current mode: ") + expectedMode + QStringLiteral(".00 Hz")),
        qPrintable(shown));
    if (kMachine.displays.size() > 1)
        QVERIFY2(driverSideOf(shown, 1).contains(QStringLiteral("Current mode: 1280x1024@60.00 Hz")),
                 qPrintable(shown));
    if (kMachine.reportFollowsSwitch)
        QCOMPARE(reportOf(dialog).section(QLatin1Char('\n'), 3, 3), expectedMode);
    if (drellikctlMeanwhile)
        QCOMPARE(drellikctlSaid.value(0),
                 QStringLiteral("The displays are being changed by Drellik (process %1).")
                     .arg(QCoreApplication::applicationPid()));
}

void EndToEndTest::applyWithoutAWayBack_data()
{
    QTest::addColumn<bool>("switchAllTheSame");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

/* An override of the running mode, added while it ran, would be the
 * switch back's timing: the window asks before it switches, No first. */
void EndToEndTest::applyWithoutAWayBack()
{
    if (!kMachine.reportFollowsSwitch)
        QSKIP("the simulated driver does not switch this system's own mode");
    QFETCH(bool, switchAllTheSame);
    drellikctlErrors({QStringLiteral("add"), QStringLiteral("1920x1200@60"), QStringLiteral("--standard"),
                      QStringLiteral("gtf"), QStringLiteral("--display"), QStringLiteral("DISPLAY1")});
    QVERIFY(driverSideOf(simulator(QStringLiteral("show")), 0).contains(QStringLiteral("Overrides: 2 of 10")));

    MessageBoxAnswerer boxes;
    boxes.queue(MessageBoxAnswer::press(switchAllTheSame ? QMessageBox::Yes : QMessageBox::No));
    boxes.queue(MessageBoxAnswer::press(QMessageBox::No));
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    dialog.show();
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    tree->setCurrentItem(overrideItem(dialog, 0, QStringLiteral("1024x768@75 Hz")));
    clickWidget(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonApply")));

    QVERIFY(!boxes.seen.isEmpty());
    QCOMPARE(boxes.seen.first().text,
             QStringLiteral("DISPLAY1 runs 1920x1200@60 with another timing than its gtf override of that mode: "
                            "switching back would give the override's timing, not the one that runs now."));
    QVERIFY2(boxes.seen.first().informativeText.startsWith(QStringLiteral("To keep a way back, ")),
             qPrintable(boxes.seen.first().informativeText));
    QCOMPARE(boxes.seen.first().defaultButton, QMessageBox::No);
    QCOMPARE(boxes.seen.size(), switchAllTheSame ? 2 : 1);
    if (switchAllTheSame)
        QCOMPARE(boxes.seen.last().text, QStringLiteral("Keep this mode?"));
    QVERIFY(driverSideOf(simulator(QStringLiteral("show")), 0).contains(QStringLiteral("Current mode: 1920x1200@60.00 Hz")));
}

QTEST_MAIN(EndToEndTest)
void EndToEndTest::reportAgreesWithList_data()
{
    QTest::addColumn<QString>("topology");
#ifdef _WIN32
    // Windows' own running mode: only the topology of Wine's display fits.
    QTest::newRow(kMachine.topology) << QStringLiteral(DRELLIK_FIXTURE_DIR "/") + QLatin1String(kMachine.topology);
#else
    for (const char *dir : {DRELLIK_FIXTURE_DIR, DRELLIK_VRELSIM_FIXTURE_DIR, DRELLIK_EXAMPLE_DIR}) {
        const QDir topologies(QString::fromLocal8Bit(dir));
        for (const QString &name : topologies.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << topologies.filePath(name);
    }
#endif
}

/* The dialog's report and drellikctl's list come from one snapshot of each
 * display: the same names, mode, timing or its absence, and overrides. */
void EndToEndTest::reportAgreesWithList()
{
    QFETCH(QString, topology);
    qputenv("TARNIX_VREL_SIM_CONFIG", QFile::encodeName(topology));
    const QString reset = simulator(QStringLiteral("reset"));
    QVERIFY2(!reset.startsWith(QLatin1Char('<')), qPrintable(reset));

    QProcess list;
    list.start(QCoreApplication::applicationDirPath() + QStringLiteral("/drellikctl"),
               {QStringLiteral("list"), QStringLiteral("--json")});
    QVERIFY(list.waitForFinished(20000));
    QCOMPARE(list.exitCode(), 0);
    const QJsonArray displays =
        QJsonDocument::fromJson(list.readAllStandardOutput()).object()[QLatin1String("displays")].toArray();
    QVERIFY(!displays.isEmpty());

    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxShowTiming"))->setChecked(true);
    const QStringList blocks = reportOf(dialog).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    QCOMPARE(blocks.size(), displays.size());
    QStringList tree;
    for (int i = 0; i < displays.size(); ++i) {
        const QJsonObject display = displays[i].toObject();
        const QJsonObject mode = display[QLatin1String("currentMode")].toObject();
        const QStringList lines = blocks[i].split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 5, qPrintable(blocks[i]));
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{display[QLatin1String("name")].toString(), display[QLatin1String("adapter")].toString(),
                              display[QLatin1String("monitor")].toString(),
                              QStringLiteral("%1x%2@%3")
                                  .arg(mode[QLatin1String("width")].toInt())
                                  .arg(mode[QLatin1String("height")].toInt())
                                  .arg(mode[QLatin1String("refreshRate")].toInt())}));
        const QJsonValue timing = display[QLatin1String("currentTiming")];
        if (timing.isNull()) {
            QCOMPARE(lines[4], QStringLiteral("No Timing details available"));
        } else {
            QVERIFY2(lines[4].startsWith(QStringLiteral("HTotal: %1 ").arg(timing[QLatin1String("hTotal")].toInt())),
                     qPrintable(blocks[i]));
        }
        tree << display[QLatin1String("name")].toString();
        for (const QJsonValue &entry : display[QLatin1String("overrides")].toArray())
            tree << QStringLiteral("  %1x%2@%3 Hz")
                        .arg(entry[QLatin1String("width")].toInt())
                        .arg(entry[QLatin1String("height")].toInt())
                        .arg(entry[QLatin1String("refreshRate")].toInt());
    }
    QCOMPARE(treeOf(dialog), tree);
    qputenv("TARNIX_VREL_SIM_CONFIG", QByteArray(DRELLIK_FIXTURE_DIR "/") + kMachine.topology);
}

#include "EndToEndTest.moc"
