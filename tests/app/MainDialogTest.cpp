// SPDX-License-Identifier: MIT
/*
 * The main dialog on the fake display library: its form, the start-up
 * checks with their refusals, and the report of the "Information" tab.
 */
#include "AppTestSupport.h"
#include "DisplayMonitor.h"
#include "FakeDisplayLibrary.h"
#include "FakeScreens.h"
#include "FileVersion.h"
#include "InputDialogForm.h"
#include "MessageBoxAnswerer.h"
#include "TestMonitors.h"
#include "TimingCalculator.h"
#include "VrelRecords.h"
#include "ulvMavrin.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

#include <map>
#include <string>

namespace {

// The refusal texts that startupChecks compares character for character, line breaks included. The
// first two are given before the library is loaded, the other three only after a load was tried.
const QString kNoVrel = QStringLiteral("Could not open Vrel.\nMake sure the driver is installed correctly.");
const QString kUnsupported = QStringLiteral("The installed driver is not supported!\nPlease install 8.634 or higher.");
const QString kSetupFailed = QStringLiteral("Failed to setup Vrel!");
const QString kNoDisplays = QStringLiteral("No active displays detected!");
const QString kNoWorkstation = QStringLiteral("No Workstation Adapter found!");

/* One display of a report row. */
struct Screen {
    // The three names are raw bytes, not QString, so a row can hold characters above 127 and hand
    // them to the fake library unchanged through toStdString.
    QByteArray adapterName;
    QByteArray deviceName;
    QByteArray monitorName;
    int width = 1920;
    int height = 1200;
    int refreshRate = 60;
    QList<int> timing; /* the eight values, or empty for none */
    bool timingFails = false;
    // This failure is set up before initializeTool, so the start itself has to get through it. The
    // other two failure flags act through hooks that report() installs once the dialog has
    // started.
    bool settingsFail = false;
    bool monitorQueryFails = false;
    int overrides = 0;
};
using Screens = QList<Screen>;

// Builds a display from its names and an optional timing. The rest keeps the defaults of Screen,
// which is why the expected reports show 1920x1200@60 wherever a row changes nothing.
Screen screen(const char *device, const char *adapter, const char *monitor, QList<int> timing = {})
{
    Screen s;
    s.deviceName = device;
    s.adapterName = adapter;
    s.monitorName = monitor;
    s.timing = timing;
    return s;
}

// The order is that of the report's two lines: total, displayed, sync start and sync width, first
// horizontal, then vertical. So 1688 shows up as HTotal and 1066 as VTotal.
const QList<int> kSxgaTiming{1688, 1280, 1328, 112, 1066, 1024, 1025, 3};

// Makes an override out of a 1920x1080 timing with the given pixel clock. In the tests below
// 297000 kHz gives the 120 Hz mode and 408380 kHz the 165 Hz one, on either side of the test
// monitor's 144 Hz limit.
ModeTimingRecord detailedOverride(uint64_t clockKHz)
{
    ModeTimingRecord record{};
    buildDetailedOverride(TestMonitors::timing1080(clockKHz), record);
    return record;
}

/* The monitors the system would give, by device name; none for the rest. */
MonitorSource monitorsOf(const std::map<std::string, DisplayMonitor> &monitors)
{
    // The map is captured by copy, so the returned source keeps working after the caller's map is
    // gone, but it does not see later changes to it. A test that plugs in a monitor midway has to
    // call monitorsOf again for each query.
    return [monitors](const std::string &deviceName) {
        const auto found = monitors.find(deviceName);
        return found != monitors.end() ? found->second : TestMonitors::withoutEdid();
    };
}

/* The last line of a tree item's tool tip. */
QString lastToolTipLine(const QTreeWidgetItem *item)
{
    // Splitting an empty tool tip still gives one empty string, so last() has an element to return
    // even for an item without a tool tip.
    return item->toolTip(0).split(QLatin1Char('\n')).last();
}

} // namespace

// Lets the type travel through the columns of a test table, in addColumn and QFETCH. It has to
// stand outside the unnamed namespace, because the macro specializes a template of Qt. For
// MessageBoxAnswer the element type is enough: Qt then handles QList<MessageBoxAnswer> by itself.
Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(MessageBoxAnswer)

class MainDialogTest : public QObject {
    Q_OBJECT

private slots:
    void formHasItsWidgets();
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // that slot adds. Renaming one of the two without the other breaks the pair, and QFETCH then
    // finds no data.
    void startupChecks_data();
    void startupChecks();
    void report_data();
    void report();
    void reportFillsTheTree();
    void treeShowsEachOverridesTimingAsToolTip();
    void toolTipsSayWhetherTheMonitorTakesTheOverride();
    void calculatorHoldsTheTimingToEveryDisplaysMonitor();
    void monitorIsAskedBeforeAddAndApply_data();
    void monitorIsAskedBeforeAddAndApply();
    void checkBoxRebuildsWithoutEnumerating();
    void refreshEnumeratesAgain();
    void refreshWithNoDisplayLeftEmptiesTheReport();
};

void MainDialogTest::formHasItsWidgets()
{
    // The tests declare the fake before the dialog, so it is in place when the dialog is
    // constructed and is destroyed after it.
    FakeDisplayLibrary fake;
    // initializeTool is not called here: construction alone has to give the complete form, with
    // the report still empty.
    ulvMavrin dialog;

    QCOMPARE(dialog.objectName(), QStringLiteral("ulvMavrinClass"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Drellik v 1.01"));
    QVERIFY(!dialog.parentWidget());
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), QSize(458, 409));
    QCOMPARE(dialog.maximumSize(), QSize(458, 409));
    QCOMPARE(dialog.size(), QSize(458, 409));
    QVERIFY(dialog.windowIcon().availableSizes().contains(QSize(32, 32)));

    auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Information"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Video Mode"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tab"));
    // The second page is the ulvVideoMode widget itself, not a plain page that contains one.
    QVERIFY(qobject_cast<ulvVideoMode *>(tabs->widget(1)));
    QCOMPARE(tabs->font().pointSize(), 10);
    QVERIFY(tabs->font().bold());

    // The report's widgets live on the "Information" page.
    QWidget *page = tabs->widget(0);
    // Searching from the page instead of the dialog proves where the widgets live: a widget placed
    // on the other tab or on the dialog itself would give a null pointer here.
    auto *text = page->findChild<QTextBrowser *>(QStringLiteral("textDisplay"));
    auto *refresh = page->findChild<QPushButton *>(QStringLiteral("pushButtonRefresh"));
    auto *showTiming = page->findChild<QCheckBox *>(QStringLiteral("checkBoxShowTiming"));
    auto *caption = page->findChild<QLabel *>(QStringLiteral("labelDisplay"));
    QVERIFY(text && refresh && showTiming && caption);
    QVERIFY(text->isReadOnly());
    QVERIFY(text->toPlainText().isEmpty());
    QCOMPARE(refresh->text(), QStringLiteral("Refresh "));
    QCOMPARE(showTiming->text(), QStringLiteral("Show Timing Information"));
    QVERIFY(!showTiming->isChecked());
    QVERIFY(!showTiming->isTristate());
    QCOMPARE(caption->text(), QStringLiteral("Active Displays"));

    // Banner, logo and Quit sit on the dialog itself, outside the tabs.
    auto *banner = dialog.findChild<QLabel *>(QStringLiteral("labelTitle"));
    auto *logo = dialog.findChild<QLabel *>(QStringLiteral("label"));
    auto *quit = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonQuit"));
    QVERIFY(banner && logo && quit);
    QCOMPARE(banner->parentWidget(), &dialog);
    QCOMPARE(logo->parentWidget(), &dialog);
    QCOMPARE(quit->parentWidget(), &dialog);
    // The banner's text is HTML. Passing it through a document strips the markup, so the check
    // holds the visible words and leaves the styling free to change.
    QTextDocument bannerText;
    bannerText.setHtml(banner->text());
    QCOMPARE(bannerText.toPlainText(), QStringLiteral("Drellik"));
    QCOMPARE(quit->text(), QStringLiteral("Quit"));
    QVERIFY(logo->text().isEmpty());
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // In Qt 6 pixmap() returns the picture by value. In Qt 5 the plain call returns a pointer, and
    // the value has to be asked for with Qt::ReturnByValue.
    const QPixmap picture = logo->pixmap();
#else
    const QPixmap picture = logo->pixmap(Qt::ReturnByValue);
#endif
    QCOMPARE(picture.size(), QSize(100, 84));
}

void MainDialogTest::startupChecks_data()
{
    QTest::addColumn<bool>("versionPresent");
    QTest::addColumn<quint64>("version");
    QTest::addColumn<bool>("libraryLoads");
    QTest::addColumn<QStringList>("adapterNames");
    QTest::addColumn<QString>("refusal"); // empty: the program may run
    // Tells whether a load was tried, not whether it succeeded: the test only counts the calls to
    // loadLibrary.
    QTest::addColumn<bool>("libraryLoaded");

    const QStringList workstation{QStringLiteral("Quen Vistra 8")};
    // The lowest version that is accepted. The rows around it change one part at a time to pin
    // down how versions are compared.
    const quint64 threshold = quint64(packFileVersion(6, 14, 10, 1050));

    QTest::newRow("no version information") << false << quint64(0) << true << workstation << kNoVrel << false;
    // A version of 0 is treated like missing information and gets the "Could not open Vrel" text,
    // although as a number it also lies below the threshold.
    QTest::newRow("version unreadable") << true << quint64(0) << true << workstation << kNoVrel << false;
    QTest::newRow("exactly 6.14.10.1050") << true << threshold << true << workstation << QString() << true;
    QTest::newRow("6.14.10.1049") << true << quint64(packFileVersion(6, 14, 10, 1049)) << true << workstation
                                  << kUnsupported << false;
    // The four parts are compared as one number with the major version on top. The largest
    // possible last two parts do not lift 6.13 over 6.14.
    QTest::newRow("6.13.65535.65535") << true << quint64(packFileVersion(6, 13, 65535, 65535)) << true << workstation
                                      << kUnsupported << false;
    // The last part is 0, less than the threshold's 1050, yet the version passes because 11 in the
    // third part already outranks 10. Comparing each part on its own would refuse it.
    QTest::newRow("6.14.11.0") << true << quint64(packFileVersion(6, 14, 11, 0)) << true << workstation << QString()
                               << true;
    QTest::newRow("6.15.0.0") << true << quint64(packFileVersion(6, 15, 0, 0)) << true << workstation << QString()
                              << true;
    QTest::newRow("7.0.0.0") << true << quint64(packFileVersion(7, 0, 0, 0)) << true << workstation << QString()
                             << true;
    // The comparison is signed, as the driver's tools make it: a major
    // version of 32768 or more reads as negative and is refused.
    QTest::newRow("32768.0.0.0") << true << quint64(packFileVersion(32768, 0, 0, 0)) << true << workstation
                                 << kUnsupported << false;
    // The version is good, so the load is tried and fails. That is why the last column is true
    // although no library ends up loaded.
    QTest::newRow("library does not load") << true << threshold << false << workstation << kSetupFailed << true;
    QTest::newRow("no active display") << true << threshold << true << QStringList() << kNoDisplays << true;
    // The first adapter alone decides: a workstation adapter in second place does not help. The
    // last row swaps the same two names and is accepted.
    QTest::newRow("workstation adapter second")
        << true << threshold << true << QStringList{QStringLiteral("Arvel Graphics 2"), QStringLiteral("Quen Vistra 8")}
        << kNoWorkstation << true;
    // The adapter's name is matched with regard to case.
    QTest::newRow("lower-case quen") << true << threshold << true << QStringList{QStringLiteral("quen vistra 8")}
                                     << kNoWorkstation << true;
    QTest::newRow("workstation adapter first")
        << true << threshold << true << QStringList{QStringLiteral("Quen Vistra 8"), QStringLiteral("Arvel Graphics 2")}
        << QString() << true;
}

void MainDialogTest::startupChecks()
{
    QFETCH(bool, versionPresent);
    QFETCH(quint64, version);
    QFETCH(bool, libraryLoads);
    QFETCH(QStringList, adapterNames);
    QFETCH(QString, refusal);
    QFETCH(bool, libraryLoaded);

    FakeDisplayLibrary fake;
    // Drops the version entries the fake starts with, so a row without version information really
    // has none. The rows that have a version put back just the library's own entry.
    fake.fileVersions.clear();
    if (versionPresent)
        fake.fileVersions[kDisplayLibraryName] = DisplayPlatform::FileVersion{true, version};
    if (!libraryLoads)
        fake.loadableFiles.clear();
    // A row without adapter names adds no screen at all, which makes the "no active display" case.
    // Otherwise name 0 becomes DISPLAY1, name 1 DISPLAY2, each on an adapter of its own.
    for (int i = 0; i < adapterNames.size(); ++i) {
        addScreen(fake, i, adapterNames[i].toStdString(), "\\\\.\\DISPLAY" + std::to_string(i + 1), "Arvel Panel 24",
                  1920, 1200, 60);
    }

    // Has to exist before initializeTool, which shows the refusal as a modal box. The boxes that
    // came up are then found in seen, in the order they appeared.
    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    const bool mayRun = dialog.initializeTool();

    // Checked before the branch, so it covers accepted and refused starts alike. It also proves
    // that a refusal over the version comes before any attempt to load the library.
    QCOMPARE(fake.countOf("loadLibrary") > 0, libraryLoaded);
    if (refusal.isEmpty()) {
        QVERIFY(mayRun);
        QCOMPARE(boxes.seen.size(), 0);
        // An accepted start has already filled the report, with no further call from the test.
        QVERIFY(reportOf(dialog).startsWith(QStringLiteral("DISPLAY1\n")));
        return;
    }

    QVERIFY(!mayRun);
    QVERIFY(!dialog.isVisible());
    // Exactly one box: the checks stop at the first refusal, and no second one follows it.
    QCOMPARE(boxes.seen.size(), 1);
    const SeenMessageBox &box = boxes.seen.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.caption, QStringLiteral("Drellik"));
    QCOMPARE(box.text, refusal);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    // The dialog is not visible at this point, and the box is shown without a parent.
    QVERIFY(!box.hasParent);
    QVERIFY(box.modal);
    // A refused start shows the display list nowhere.
    QCOMPARE(reportOf(dialog), QString());
    QCOMPARE(treeOf(dialog), QStringList());
}

void MainDialogTest::report_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<bool>("showTiming");
    QTest::addColumn<QString>("expected");

    const Screen plain = screen("\\\\.\\DISPLAY1", "Quen Vistra 8", "Arvel Panel 24", kSxgaTiming);
    // An empty line closes each display's block, also the last one, hence the two line breaks at
    // the end of the expected texts.
    QTest::newRow("timing hidden") << Screens{plain} << false
                                   << QStringLiteral("DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1920x1200@60\n\n");

    Screen sxga = plain;
    sxga.width = 1280;
    sxga.height = 1024;
    QTest::newRow("timing shown") << Screens{sxga} << true
                                  << QStringLiteral(
                                         "DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1280x1024@60\n"
                                         "HTotal: 1688  HDisplayed: 1280  HSyncStart: 1328  HSyncWidth: 112\n"
                                         "VTotal: 1066  VDisplayed: 1024  VSyncStart: 1025  VSyncWidth: 3\n\n");

    // Sync values below 0 are shown as they are. They neither wrap to large unsigned numbers nor
    // make the timing count as missing; only the totals decide that.
    Screen negative = screen("\\\\.\\DISPLAY2", "Quen Vistra 8", "Arvel Panel 24",
                             {800, 640, -8, -96, 525, 480, -10, -2});
    QTest::newRow("negative sync values")
        << Screens{negative} << true
        << QStringLiteral("DISPLAY2\nQuen Vistra 8\nArvel Panel 24\n1920x1200@60\n"
                          "HTotal: 800  HDisplayed: 640  HSyncStart: -8  HSyncWidth: -96\n"
                          "VTotal: 525  VDisplayed: 480  VSyncStart: -10  VSyncWidth: -2\n\n");

    const QString unavailable = QStringLiteral(
        "DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1920x1200@60\nNo Timing details available\n\n");
    QTest::newRow("no timing at all") << Screens{screen("\\\\.\\DISPLAY1", "Quen Vistra 8", "Arvel Panel 24")} << true
                                      << unavailable;
    // A total of 0 makes the whole timing count as unavailable, even though the other seven values
    // are plausible. The next row shows the same for a negative total in the vertical direction.
    QTest::newRow("horizontal total 0") << Screens{screen("\\\\.\\DISPLAY1", "Quen Vistra 8", "Arvel Panel 24",
                                                          {0, 1920, 2008, 44, 1125, 1080, 1084, 5})}
                                        << true << unavailable;
    QTest::newRow("vertical total negative") << Screens{screen("\\\\.\\DISPLAY1", "Quen Vistra 8", "Arvel Panel 24",
                                                               {2200, 1920, 2008, 44, -1125, 1080, 1084, 5})}
                                             << true << unavailable;
    // The lower bound: with both totals at 1 the timing is shown, even with zeros in the other six
    // values.
    QTest::newRow("totals of 1 are shown")
        << Screens{screen("\\\\.\\DISPLAY1", "Quen Vistra 8", "Arvel Panel 24", {1, 0, 0, 0, 1, 0, 0, 0})} << true
        << QStringLiteral("DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1920x1200@60\n"
                          "HTotal: 1  HDisplayed: 0  HSyncStart: 0  HSyncWidth: 0\n"
                          "VTotal: 1  VDisplayed: 0  VSyncStart: 0  VSyncWidth: 0\n\n");
    Screen failing = plain;
    failing.timingFails = true;
    QTest::newRow("timing query fails") << Screens{failing} << true << unavailable;

    Screen unknownMode = plain;
    // A display whose mode cannot be read is still listed, with zeros in place of the mode. It is
    // neither left out nor a reason to refuse the start.
    unknownMode.settingsFail = true;
    QTest::newRow("settings query fails")
        << Screens{unknownMode} << false << QStringLiteral("DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n0x0@0\n\n");

    Screen noMonitor = plain;
    // The monitor's name keeps its line when the name is empty, so the mode stays the fourth line
    // of the block.
    noMonitor.monitorQueryFails = true;
    QTest::newRow("monitor name empty") << Screens{noMonitor} << false
                                        << QStringLiteral("DISPLAY1\nQuen Vistra 8\n\n1920x1200@60\n\n");

    // Guards the number behind DISPLAY: with two digits it must not be cut to DISPLAY1.
    QTest::newRow("DISPLAY10") << Screens{screen("\\\\.\\DISPLAY10", "Quen Vistra 8", "Arvel Panel 24")} << false
                               << QStringLiteral("DISPLAY10\nQuen Vistra 8\nArvel Panel 24\n1920x1200@60\n\n");
    // The leading part of a device name is dropped only when DISPLAY follows it. A name without
    // that word is shown whole, backslashes included.
    QTest::newRow("device name without DISPLAY")
        << Screens{screen("\\\\.\\SCREEN3", "Quen Vistra 8", "Arvel Panel 24")} << false
        << QStringLiteral("\\\\.\\SCREEN3\nQuen Vistra 8\nArvel Panel 24\n1920x1200@60\n\n");

    // Names are ISO 8859-1 bytes; markup in them is shown, never obeyed.
    QTest::newRow("ISO 8859-1 and markup in names")
        << Screens{screen("\\\\.\\DISPLAY1", "Quen Vistra \xC9lite \xB5", "<b>Arvel</b> M\xF6nitor & \xBD")} << false
        << (QStringLiteral("DISPLAY1\nQuen Vistra ") + QChar(0xC9) + QStringLiteral("lite ") + QChar(0xB5)
            + QStringLiteral("\n<b>Arvel</b> M") + QChar(0xF6) + QStringLiteral("nitor & ") + QChar(0xBD)
            + QStringLiteral("\n1920x1200@60\n\n"));

    // Differs from the first display in adapter, monitor, size and rate, so a report that mixes up
    // values between displays does not pass.
    Screen second = screen("\\\\.\\DISPLAY2", "Quen Vistra 4", "Arvel Panel 19");
    second.width = 1280;
    second.height = 1024;
    second.refreshRate = 75;
    QTest::newRow("two displays") << Screens{plain, second} << false
                                  << QStringLiteral("DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1920x1200@60\n\n"
                                                    "DISPLAY2\nQuen Vistra 4\nArvel Panel 19\n1280x1024@75\n\n");
    // Missing timing is a matter for each display: the second one gets the "No Timing details"
    // line while the first keeps its values.
    QTest::newRow("two displays, one without timing")
        << Screens{sxga, second} << true
        << QStringLiteral("DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1280x1024@60\n"
                          "HTotal: 1688  HDisplayed: 1280  HSyncStart: 1328  HSyncWidth: 112\n"
                          "VTotal: 1066  VDisplayed: 1024  VSyncStart: 1025  VSyncWidth: 3\n\n"
                          "DISPLAY2\nQuen Vistra 4\nArvel Panel 19\n1280x1024@75\nNo Timing details available\n\n");

    // Overrides belong to the tree, which reportFillsTheTree checks. The expected text here is the
    // same as in the "timing hidden" row.
    Screen withOverrides = plain;
    withOverrides.overrides = 3;
    QTest::newRow("overrides are not reported")
        << Screens{withOverrides} << false
        << QStringLiteral("DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1920x1200@60\n\n");
}

void MainDialogTest::report()
{
    QFETCH(Screens, screens);
    QFETCH(bool, showTiming);
    QFETCH(QString, expected);

    FakeDisplayLibrary fake;
    // Screen i sits on adapter i as display i. The hooks below rely on that when they use the
    // adapter number as an index into screens.
    for (int i = 0; i < screens.size(); ++i) {
        const Screen &s = screens[i];
        addScreen(fake, i, s.adapterName.toStdString(), s.deviceName.toStdString(), s.monitorName.toStdString(),
                  s.width, s.height, s.refreshRate);
        // A row with an empty list gives the fake display no current timing, which is the "no
        // timing at all" case. Any other list needs exactly eight values, or it is ignored.
        if (s.timing.size() == 8) {
            setCurrentTiming(fake, i, int16_t(s.timing[0]), int16_t(s.timing[1]), int16_t(s.timing[2]),
                             int16_t(s.timing[3]), int16_t(s.timing[4]), int16_t(s.timing[5]), int16_t(s.timing[6]),
                             int16_t(s.timing[7]));
        }
        for (int j = 0; j < s.overrides; ++j)
            fake.model.findDisplay(i, i)->overrides.push_back(fakeOverride(800 + 100 * j, 600, 60));
        if (s.settingsFail)
            fake.failCurrentSettings(s.deviceName.toStdString());
    }
    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());

    // Failures of the per-report queries, after the list is built.
    fake.hooks.Vrel_Display_ModeTimingOverride_Get = [&](int32_t adapter, int32_t display, ModeQueryRecord *mode,
                                                         ModeTimingRecord *timing) {
        if (screens[adapter].timingFails)
            return kFakeFailure;
        return fake.model.Vrel_Display_ModeTimingOverride_Get(adapter, display, mode, timing);
    };
    fake.hooks.Vrel_Display_DisplayInfo_Get = [&](int32_t adapter, int32_t *count, DisplayRecord **list,
                                                  int32_t forceDetect) {
        if (screens[adapter].monitorQueryFails)
            return kFakeFailure;
        return fake.model.Vrel_Display_DisplayInfo_Get(adapter, count, list, forceDetect);
    };

    // setChecked changes nothing when the box already has that state, as in the rows with hidden
    // timing. The explicit call after it makes sure that the report is built anew with the hooks
    // in place.
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxShowTiming"))->setChecked(showTiming);
    dialog.updateModeInformation();

    QCOMPARE(reportOf(dialog), expected);
    QCOMPARE(boxes.seen.size(), 0);
    // The lists the library hands out belong to the caller. Each has to be released exactly once,
    // also on the paths where a query failed.
    QVERIFY(fake.everyListReleasedOnce());
}

void MainDialogTest::reportFillsTheTree()
{
    FakeDisplayLibrary fake;
    addScreen(fake, 0, "Quen Vistra 8", "\\\\.\\DISPLAY1", "Arvel Panel 24", 1920, 1200, 60);
    addScreen(fake, 1, "Quen Vistra 8", "\\\\.\\DISPLAY2", "Arvel Panel 19", 1280, 1024, 60);
    addScreen(fake, 2, "Quen Vistra 8", "\\\\.\\DISPLAY3", "Arvel Panel 27", 2560, 1440, 60);
    // The width of -1 is there to show that an override's numbers reach the tree untouched. The
    // second display gets no overrides, so its item must have no children.
    fake.model.findDisplay(0, 0)->overrides = {fakeOverride(1600, 1200, 60), fakeOverride(-1, 600, 75)};
    fake.model.findDisplay(2, 2)->overrides = {fakeOverride(1280, 720, 50)};

    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());

    // treeOf gives one line per item and indents the overrides by two spaces under their display.
    const QStringList expected{
        QStringLiteral("DISPLAY1"), QStringLiteral("  1600x1200@60 Hz"), QStringLiteral("  -1x600@75 Hz"),
        QStringLiteral("DISPLAY2"), QStringLiteral("DISPLAY3"),          QStringLiteral("  1280x720@50 Hz"),
    };
    QCOMPARE(treeOf(dialog), expected);

    // A second report replaces the tree rather than adding to it.
    dialog.updateModeInformation();
    QCOMPARE(treeOf(dialog), expected);
}

void MainDialogTest::treeShowsEachOverridesTimingAsToolTip()
{
    FakeDisplayLibrary fake;
    addScreen(fake, 0, "Quen Vistra 8", "\\\\.\\DISPLAY1", "Arvel Panel 24", 1920, 1200, 60);
    ModeTimingRecord detailed = fakeOverride(1920, 1080, 60, StandardDetailed);
    // The eight timing values are followed by the pixel clock in units of 10 kHz: 14850 is 148.50
    // MHz. Divided by 2200 x 1125 pixels, that is exactly 60 Hz.
    detailed.detailedTiming = {
        kDetailedTimingSize, TimingFlagProgressive, 2200, 1920, 2008, 44, 1125, 1080, 1084, 5, 14850, {}};
    ModeTimingRecord interlaced = fakeOverride(1920, 1080, 30, StandardCvt);
    // The tool tip's rate comes from the timing, not from the 30 in the override's mode: 74250000
    // / (2200 x 562) = 60.0534, the rate of the fields in an interlaced picture.
    interlaced.detailedTiming = {
        kDetailedTimingSize, TimingFlagInterlaced, 2200, 1920, 2008, 44, 562, 540, 542, 5, 7425, {}};
    fake.model.findDisplay(0, 0)->overrides = {detailed, interlaced};

    ulvMavrin dialog;
    // Set before initializeTool, because that call already builds the tree and its tool tips. With
    // an empty map no monitor is known, so the result does not depend on the machine that runs the
    // test.
    dialog.setMonitorSource(monitorsOf({}));
    QVERIFY(dialog.initializeTool());

    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    const QTreeWidgetItem *display = tree->topLevelItem(0);
    QCOMPARE(display->childCount(), 2);
    QCOMPARE(display->child(0)->text(0), QStringLiteral("1920x1080@60 Hz"));
    QCOMPARE(display->child(0)->toolTip(0),
             QStringLiteral("Standard: Detailed\n"
                            "HTotal: 2200  HDisplayed: 1920  HSyncStart: 2008  HSyncWidth: 44\n"
                            "VTotal: 1125  VDisplayed: 1080  VSyncStart: 1084  VSyncWidth: 5\n"
                            "Pixel clock: 148.50 MHz  Progressive\n"
                            "Refresh rate: 60 Hz\n"
                            "Monitor: not known (the system gives no EDID for it)"));
    QCOMPARE(display->child(1)->toolTip(0),
             QStringLiteral("Standard: CVT\n"
                            "HTotal: 2200  HDisplayed: 1920  HSyncStart: 2008  HSyncWidth: 44\n"
                            "VTotal: 562  VDisplayed: 540  VSyncStart: 542  VSyncWidth: 5\n"
                            "Pixel clock: 74.25 MHz  Interlaced\n"
                            "Refresh rate: 60.0534 Hz\n"
                            "Monitor: not known (the system gives no EDID for it)"));
    // The display's own item has no tool tip when nothing is known of its monitor; the "not known"
    // line appears on the overrides.
    QCOMPARE(display->toolTip(0), QString());
}

/* Each override's tool tip ends with its monitor's verdict, and a display
 * whose monitor is known says who it is; both as the monitors were when
 * the tree was last built. */
void MainDialogTest::toolTipsSayWhetherTheMonitorTakesTheOverride()
{
    // Both displays carry the same two overrides, one at 120 Hz and one at 165 Hz, but only the
    // first has a known monitor. Different verdicts can therefore come only from the monitors.
    FakeDisplayLibrary fake;
    addScreen(fake, 0, "Quen Vistra 8", "\\\\.\\DISPLAY1", "Arvel Panel 24", 1920, 1080, 60);
    addScreen(fake, 1, "Quen Vistra 8", "\\\\.\\DISPLAY2", "Arvel Panel 19", 1920, 1080, 60);
    for (int i = 0; i < 2; ++i)
        fake.model.findDisplay(i, i)->overrides = {detailedOverride(297000), detailedOverride(408380)};

    ulvMavrin dialog;
    std::map<std::string, DisplayMonitor> monitors{{"\\\\.\\DISPLAY1", TestMonitors::upTo144Hz()}};
    // Captures the map by reference and wraps it anew for each query, so the entry added further
    // down is seen. Passing monitorsOf(monitors) itself would freeze the map as it is now.
    dialog.setMonitorSource([&](const std::string &deviceName) { return monitorsOf(monitors)(deviceName); });
    QVERIFY(dialog.initializeTool());

    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    const QTreeWidgetItem *known = tree->topLevelItem(0);
    QCOMPARE(known->child(0)->text(0), QStringLiteral("1920x1080@120 Hz"));
    QCOMPARE(lastToolTipLine(known->child(0)),
             QStringLiteral("Monitor: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: fits"));
    QCOMPARE(known->child(1)->text(0), QStringLiteral("1920x1080@165 Hz"));
    QCOMPARE(lastToolTipLine(known->child(1)),
             QStringLiteral("Monitor: does not fit: needs 165 Hz; the monitor takes 48-144 Hz"));
    QCOMPARE(known->toolTip(0), QStringLiteral("Monitor: Arvel 27Q (QXV 0x2a51)\n"
                                               "the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz"));
    const QTreeWidgetItem *unknown = tree->topLevelItem(1);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(lastToolTipLine(unknown->child(i)), QStringLiteral("Monitor: not known (the system gives no EDID for it)"));
    QCOMPARE(unknown->toolTip(0), QString());

    // A monitor plugged into the second display shows after Refresh.
    monitors["\\\\.\\DISPLAY2"] = TestMonitors::upTo144Hz();
    dialog.refreshDisplayInfo();
    // The item is looked up again because a refresh replaces the tree's items. The pointers known
    // and unknown date from before and must not be used any more.
    QCOMPARE(lastToolTipLine(tree->topLevelItem(1)->child(1)),
             QStringLiteral("Monitor: does not fit: needs 165 Hz; the monitor takes 48-144 Hz"));
}

/* An add goes to every display, so the calculator opened from the Add
 * dialog holds its timing to each display's monitor, a line each. */
void MainDialogTest::calculatorHoldsTheTimingToEveryDisplaysMonitor()
{
    FakeDisplayLibrary fake;
    addScreen(fake, 0, "Quen Vistra 8", "\\\\.\\DISPLAY1", "Arvel Panel 24", 1920, 1080, 60);
    addScreen(fake, 1, "Quen Vistra 8", "\\\\.\\DISPLAY2", "Arvel Panel 19", 1920, 1080, 60);
    ulvMavrin dialog;
    dialog.setMonitorSource(monitorsOf({{"\\\\.\\DISPLAY1", TestMonitors::upTo144Hz()}}));
    QVERIFY(dialog.initializeTool());

    // The calculator hangs below the input dialog, which the Video Mode tab owns, so the test
    // takes the same path through the windows as an operator.
    ulvVideoModeInputDlg *input = dialog.findChild<ulvVideoMode *>()->inputDialog;
    input->showOnBasicTiming();
    QVERIFY(QTest::qWaitForWindowActive(input));
    // The press alone opens the calculator; no release is sent.
    QTest::mousePress(formWidget<QPushButton>(input, "buttonBasicCalculator"), Qt::LeftButton);
    auto *calculator = input->findChild<TimingCalculator *>();
    // Window activation comes through the event loop, so the check is repeated until it holds or
    // times out.
    QTRY_COMPARE(QApplication::activeWindow(), calculator);
    formWidget<QComboBox>(calculator, "comboBoxStandard")->setCurrentText(QStringLiteral("CVT-RB2"));
    formWidget<QSpinBox>(calculator, "spinBoxWidth")->setValue(1920);
    formWidget<QSpinBox>(calculator, "spinBoxHeight")->setValue(1080);
    auto *rate = formWidget<QDoubleSpinBox>(calculator, "doubleSpinBoxRate");
    const QLabel *verdicts = formWidget<QLabel>(calculator, "labelMonitor");

    // Changing the rate is enough to renew the verdicts; no button is pressed in between. 120 Hz
    // lies within the monitor's 48-144 Hz, and 165 Hz below lies outside it.
    rate->setValue(120);
    QCOMPARE(verdicts->text(), QStringLiteral("DISPLAY1: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: fits\n"
                                              "DISPLAY2: not known (the system gives no EDID for it)"));
    rate->setValue(165);
    QCOMPARE(verdicts->text(), QStringLiteral("DISPLAY1: does not fit: needs 165 Hz; the monitor takes 48-144 Hz\n"
                                              "DISPLAY2: not known (the system gives no EDID for it)"));
}

void MainDialogTest::monitorIsAskedBeforeAddAndApply_data()
{
    QTest::addColumn<QString>("command"); // "standard" 1920x1080, "detailed" 1920x1080, "apply" 1920x1080 on DISPLAY1
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<MessageBoxAnswer>>("answers");
    QTest::addColumn<QString>("asked"); // the question's numbers; empty for no question
    // Counts writes for an add and mode switches for an apply. An add reaches both displays, so it
    // makes 2 calls when it goes through; an apply makes 1.
    QTest::addColumn<int>("driverCalls");

    // Displays without a known monitor are named in a line of their own after the misfits. They do
    // not cause a question by themselves, as the row "standard the monitor takes" shows.
    const QString notHeld = QStringLiteral(
        "\nNot held to the monitor's limits: DISPLAY2 (the system gives no EDID for it)");
    const QString everyDisplay = QStringLiteral("DISPLAY1: 1920x1080@165 needs 165 Hz; the monitor takes 48-144 Hz")
        + notHeld;
    // The rate the standard gives the mode, as drellikctl names it.
    const QString byCvt = QStringLiteral("DISPLAY1: 1920x1080@165 needs 164.83 Hz; the monitor takes 48-144 Hz")
        + notHeld;
    // Has no line for DISPLAY2, because an apply does not touch that display.
    const QString display1 = QStringLiteral("DISPLAY1: 1920x1080@165 needs 165 Hz; the monitor takes 48-144 Hz");
    const MessageBoxAnswer yes = MessageBoxAnswer::press(QMessageBox::Yes);
    const MessageBoxAnswer no = MessageBoxAnswer::press(QMessageBox::No);

    QTest::newRow("standard, No") << "standard" << 165 << QList<MessageBoxAnswer>{no} << byCvt << 0;
    QTest::newRow("standard, Yes") << "standard" << 165 << QList<MessageBoxAnswer>{yes} << byCvt << 2;
    // Given blind, the answer writes nothing.
    QTest::newRow("standard, Enter") << "standard" << 165 << QList<MessageBoxAnswer>{MessageBoxAnswer::enter()} << byCvt
                                     << 0;
    QTest::newRow("standard, Escape") << "standard" << 165 << QList<MessageBoxAnswer>{MessageBoxAnswer::escape()}
                                      << byCvt << 0;
    QTest::newRow("standard the monitor takes") << "standard" << 120 << QList<MessageBoxAnswer>{} << QString() << 2;
    QTest::newRow("detailed, No") << "detailed" << 165 << QList<MessageBoxAnswer>{no} << everyDisplay << 0;
    QTest::newRow("detailed, Yes") << "detailed" << 165 << QList<MessageBoxAnswer>{yes} << everyDisplay << 2;
    // Apply reaches its own display only; the keep question follows.
    QTest::newRow("apply, No") << "apply" << 165 << QList<MessageBoxAnswer>{no} << display1 << 0;
    // The first Yes answers the monitor question and the second the "Keep this mode?" that follows
    // the switch. With a mode the monitor takes, only the latter is asked, so the row after this
    // one queues a single answer.
    QTest::newRow("apply, Yes") << "apply" << 165 << QList<MessageBoxAnswer>{yes, yes} << display1 << 1;
    QTest::newRow("apply the monitor takes") << "apply" << 120 << QList<MessageBoxAnswer>{yes} << QString() << 1;
}

/* Before a write or a switch reaches a display whose monitor does not
 * take the mode, the operator is asked, in drellikctl's words. */
void MainDialogTest::monitorIsAskedBeforeAddAndApply()
{
    QFETCH(QString, command);
    QFETCH(int, rate);
    QFETCH(QList<MessageBoxAnswer>, answers);
    QFETCH(QString, asked);
    QFETCH(int, driverCalls);

    FakeDisplayLibrary fake;
    addScreen(fake, 0, "Quen Vistra 8", "\\\\.\\DISPLAY1", "Arvel Panel 24", 1920, 1080, 60);
    addScreen(fake, 1, "Quen Vistra 8", "\\\\.\\DISPLAY2", "Arvel Panel 19", 1920, 1080, 60);
    // Gives DISPLAY1 the two modes the apply rows switch to, 1920x1080 at 120 Hz and at 165 Hz.
    fake.model.findDisplay(0, 0)->overrides = {detailedOverride(297000), detailedOverride(408380)};
    MessageBoxAnswerer boxes;
    for (const MessageBoxAnswer &answer : answers)
        boxes.queue(answer);
    ulvMavrin dialog;
    dialog.setMonitorSource(monitorsOf({{"\\\\.\\DISPLAY1", TestMonitors::upTo144Hz()}}));
    QVERIFY(dialog.initializeTool());
    // Forgets the calls made during the start, so the counts below belong to the command alone.
    fake.clearLog();

    // Matches the clock to the row's rate for the "detailed" command, which takes a whole timing
    // and no rate: 408380 kHz for 165 Hz, otherwise 297000 kHz for 120 Hz.
    const uint64_t clockKHz = rate == 165 ? 408380 : 297000;
    if (command == QLatin1String("standard"))
        dialog.addOverride(1920, 1080, rate, StandardCvt);
    else if (command == QLatin1String("detailed"))
        dialog.addOverrideTiming(videoTimingOf(TestMonitors::timing1080(clockKHz)));
    else
        dialog.applyOverride(QStringLiteral("DISPLAY1"), 1920, 1080, rate);

    const bool apply = command == QLatin1String("apply");
    QCOMPARE(fake.countOf(apply ? "Vrel_Display_Modes_Set" : "Vrel_Display_ModeTimingOverride_Set"), driverCalls);
    // A mode the monitor takes must not raise the monitor question. The keep question of an apply
    // is allowed; for an add the list is empty and the loop checks nothing.
    if (asked.isEmpty()) {
        for (const SeenMessageBox &box : std::as_const(boxes.seen))
            QCOMPARE(box.text, QStringLiteral("Keep this mode?"));
        return;
    }
    QVERIFY(!boxes.seen.isEmpty());
    // The monitor question has to come first, before the switch. In the "apply, Yes" row the keep
    // question is the second box.
    const SeenMessageBox &question = boxes.seen.first();
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.text,
             apply ? QStringLiteral("The monitor does not take this mode. Switch to it all the same?")
                   : QStringLiteral("The monitor does not take this mode. Add it all the same?"));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, which is why the row that answers with Enter expects 0 driver
    // calls.
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(question.informativeText, asked);
}

void MainDialogTest::checkBoxRebuildsWithoutEnumerating()
{
    FakeDisplayLibrary fake;
    fake.addStandardScene();
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());
    const QString withoutTiming = reportOf(dialog);
    QVERIFY(!withoutTiming.contains(QStringLiteral("HTotal")));

    // From here on the log holds just what the two clicks cause, and the counts at the end cover
    // both of them.
    fake.clearLog();
    auto *showTiming = dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxShowTiming"));
    clickWidget(showTiming);
    QVERIFY(showTiming->isChecked());
    QCOMPARE(reportOf(dialog),
             QStringLiteral("DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1920x1080@60\n"
                            "HTotal: 2200  HDisplayed: 1920  HSyncStart: 2008  HSyncWidth: 44\n"
                            "VTotal: 1125  VDisplayed: 1080  VSyncStart: 1084  VSyncWidth: 5\n\n"));

    clickWidget(showTiming);
    QVERIFY(!showTiming->isChecked());
    QCOMPARE(reportOf(dialog), withoutTiming);

    // Toggling works from the display list that is already there: neither the adapters nor the
    // overrides are read again. Other queries, such as the one for the current timing, are not
    // ruled out by these checks.
    QCOMPARE(fake.countOf("Vrel_Adapter_NumberOfAdapters_Get"), 0);
    QCOMPARE(fake.countOf("Vrel_Adapter_AdapterInfo_Get"), 0);
    QCOMPARE(fake.countOf("Vrel_Display_ModeTimingOverrideList_Get"), 0);
}

void MainDialogTest::refreshEnumeratesAgain()
{
    FakeDisplayLibrary fake;
    fake.addStandardScene();
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());

    // The driver now drives a second display and the first one has changed mode.
    addScreen(fake, 1, "Quen Vistra 4", "\\\\.\\DISPLAY2", "Arvel Panel 19", 1280, 1024, 75);
    // Changes the mode behind the dialog's back; the new 1600x1200 must appear in the report after
    // the refresh.
    fake.model.findDisplay(0, 0)->modes[0] = fakeMode(1600, 1200, 60.0f);
    fake.model.findDisplay(1, 1)->overrides = {fakeOverride(1024, 768, 85)};
    fake.clearLog();

    // Released, not clicked: dragging off the pressed button refreshes too.
    pressAndDragOff(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRefresh")));

    // One refresh makes one enumeration. A handler that reacted to both the press and the release
    // would count 2.
    QCOMPARE(fake.countOf("Vrel_Adapter_NumberOfAdapters_Get"), 1);
    QCOMPARE(reportOf(dialog),
             QStringLiteral("DISPLAY1\nQuen Vistra 8\nArvel Panel 24\n1600x1200@60\n\n"
                            "DISPLAY2\nQuen Vistra 4\nArvel Panel 19\n1280x1024@75\n\n"));
    // DISPLAY1 still lists the overrides of the standard scene, since only its mode was changed,
    // and DISPLAY2 brings its own.
    QCOMPARE(treeOf(dialog),
             (QStringList{QStringLiteral("DISPLAY1"), QStringLiteral("  1280x1024@75 Hz"),
                          QStringLiteral("  1600x1200@60 Hz"), QStringLiteral("DISPLAY2"),
                          QStringLiteral("  1024x768@85 Hz")}));
    QVERIFY(fake.everyListReleasedOnce());
}

void MainDialogTest::refreshWithNoDisplayLeftEmptiesTheReport()
{
    FakeDisplayLibrary fake;
    fake.addStandardScene();
    MessageBoxAnswerer boxes;
    ulvMavrin dialog;
    QVERIFY(dialog.initializeTool());

    // Neither an empty list nor a failing enumeration is reported.
    fake.model.adapters.clear();
    // With no adapters left this start would be refused with a message, but a refresh empties
    // report and tree and stays silent.
    clickWidget(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRefresh")));
    QCOMPARE(reportOf(dialog), QString());
    QCOMPARE(treeOf(dialog), QStringList());

    fake.addStandardScene();
    // The scene is back, so a refresh that ignored the failed call would fill the report and the
    // tree again. Both must stay empty instead.
    fake.scriptResults("Vrel_Adapter_NumberOfAdapters_Get", {kFakeFailure});
    clickWidget(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRefresh")));
    QCOMPARE(reportOf(dialog), QString());
    QCOMPARE(treeOf(dialog), QStringList());

    // Checked last, so that it covers both refreshes as well as the start.
    QCOMPARE(boxes.seen.size(), 0);
}

// Supplies main() with the application object that the widgets need. The class is declared in a
// .cpp file, so its generated moc code has to be included after it, or the Q_OBJECT parts would be
// missing when linking.
QTEST_MAIN(MainDialogTest)
#include "MainDialogTest.moc"
