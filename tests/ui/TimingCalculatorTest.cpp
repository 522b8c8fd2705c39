// SPDX-License-Identifier: MIT
/*
 * The timing calculator on its own and from the mode input dialog: the
 * standards it offers, the timing it shows for a mode (the numbers from
 * the host's edid-decode) and whether the record holds it, and the way
 * its timing reaches the dialog's Detailed Timing tab by keyboard, and
 * whether the displays' monitors take it.
 */
#include "InputDialogForm.h"
#include "TestMonitors.h"
#include "TimingCalculator.h"
#include "ulvVideoModeInputDlg.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Collects the calculator's widgets by object name through formWidget, as InputDialogForm does for
// the dialog. The pointers are not owned, so an instance must not be used after its calculator is
// gone. A name the calculator lacks ends the run while this struct is being built, before the test
// compares anything.
struct CalculatorForm {
    explicit CalculatorForm(const QWidget *calculator) : calculator(calculator) {}

    // Has to stay the first member: the widget members below read it in their initializers, and
    // C++ initializes members in the order they are declared.
    const QWidget *calculator;
// The member's name is also the object name looked up, through #name, so renaming a member here
// means renaming the widget in the calculator too.
#define DRELLIK_FORM_WIDGET(type, name) type *const name = formWidget<type>(calculator, #name);
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxWidth)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxHeight)
    DRELLIK_FORM_WIDGET(QDoubleSpinBox, doubleSpinBoxRate)
    DRELLIK_FORM_WIDGET(QComboBox, comboBoxStandard)
    DRELLIK_FORM_WIDGET(QCheckBox, checkBoxVideoOptimized)
    DRELLIK_FORM_WIDGET(QLabel, labelTiming)
    DRELLIK_FORM_WIDGET(QLabel, labelFit)
    DRELLIK_FORM_WIDGET(QLabel, labelMonitor)
    DRELLIK_FORM_WIDGET(QPushButton, buttonUse)
#undef DRELLIK_FORM_WIDGET
};

} // namespace

// The tests keep no state in the class. Each builds its own calculator or dialog on the stack, so
// rows and tests can run in any order.
class TimingCalculatorTest : public QObject {
    Q_OBJECT

private slots:
    void offersEveryStandardComputedHere();
    // QTest pairs a slot with the one of the same name ending in _data by name alone: it calls the
    // _data slot first, then runs the test once for each row. Rename both together.
    void showsTheTiming_data();
    void showsTheTiming();
    void basicTimingPrefillsTheMode_data();
    void basicTimingPrefillsTheMode();
    void useFillsDetailedTiming();
    void saysWhetherEachMonitorTakesIt_data();
    void saysWhetherEachMonitorTakesIt();
};

void TimingCalculatorTest::offersEveryStandardComputedHere()
{
    TimingCalculator calculator;
    const CalculatorForm form(&calculator);
    QStringList expected;
    // The expected list is drawn from the same table that tells which standards are computed here,
    // so a standard added to the table needs no change in this test.
    for (const DisplayTiming::StandardRow &row : DisplayTiming::standardRows()) {
        if (row.computedHere())
            expected << QLatin1String(row.label);
    }
    QStringList offered;
    for (int i = 0; i < form.comboBoxStandard->count(); ++i)
        offered << form.comboBoxStandard->itemText(i);
    // Comparing whole lists also checks the order and the count: a missing, doubled or misplaced
    // entry fails.
    QCOMPARE(offered, expected);
}

void TimingCalculatorTest::showsTheTiming_data()
{
    QTest::addColumn<QString>("standard");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("rate");
    // Both lists hold fragments to be found in a label, not its whole text, so wording around the
    // fragments may change freely.
    QTest::addColumn<QStringList>("timingShows");
    QTest::addColumn<QStringList>("fitShows");
    QTest::addColumn<bool>("usable");

    // Timings as edid-decode --cvt gives them.
    QTest::newRow("CVT-RB2 4K") << QStringLiteral("CVT-RB2") << 3840 << 2160 << 60.0
                                << QStringList{QStringLiteral("Horizontal: total 3920, sync start 3848, sync width 32"),
                                               QStringLiteral("Vertical: total 2222, sync start 2208, sync width 8"),
                                               QStringLiteral("522.61 MHz in the record (522.614 MHz"),
                                               // From the record's clock, edid-decode's 133.320 from the formula's.
                                               QStringLiteral("Line rate: 133.319 kHz")}
                                << QStringList{QStringLiteral("the record holds"),
                                               QStringLiteral("the monitor may still refuse")}
                                << true;
    // The rate asked for and the rate reached differ: 138.50 MHz over 2080 pixels gives 66.587
    // kHz, and that over 1111 lines gives 59.9339 Hz, not 59.94.
    QTest::newRow("CVT-RB at 59.94 Hz")
        << QStringLiteral("CVT-RB") << 1920 << 1080 << 59.94
        << QStringList{QStringLiteral("Horizontal: total 2080, sync start 1968, sync width 32"),
                       QStringLiteral("Vertical: total 1111, sync start 1083, sync width 5"),
                       QStringLiteral("138.50 MHz in the record"), QStringLiteral("Line rate: 66.587 kHz"),
                       QStringLiteral("refresh rate: 59.9339 Hz")}
        << QStringList{QStringLiteral("Fits the driver's record")} << true;
    // The formula's 712.750 MHz lies above the 655.35 MHz limit, so Use must be off. The label is
    // also to name a standard that does fit, cvt-rb2, whose 522.61 MHz is the clock of the first
    // row.
    QTest::newRow("CVT 4K, beyond the record")
        << QStringLiteral("CVT") << 3840 << 2160 << 60.0
        << QStringList{QStringLiteral("712.750 MHz by the formula")}
        << QStringList{QStringLiteral("Does not fit the driver's record"), QStringLiteral("655.35 MHz"),
                       QStringLiteral("cvt-rb2 (522.61 MHz)")}
        << false;
    QTest::newRow("no mode") << QStringLiteral("CVT-RB2") << 0 << 0 << 0.0 << QStringList{QString()}
                             << QStringList{QStringLiteral("the width must be")} << false;
}

void TimingCalculatorTest::showsTheTiming()
{
    QFETCH(QString, standard);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, rate);
    QFETCH(QStringList, timingShows);
    QFETCH(QStringList, fitShows);
    QFETCH(bool, usable);

    TimingCalculator calculator;
    const CalculatorForm form(&calculator);
    form.comboBoxStandard->setCurrentText(standard);
    // A combo box that is not editable stays as it was when no item has the text given. Reading
    // the choice back stops the row here, before another standard's numbers are compared.
    QCOMPARE(form.comboBoxStandard->currentText(), standard);
    form.spinBoxWidth->setValue(width);
    form.spinBoxHeight->setValue(height);
    form.doubleSpinBoxRate->setValue(rate);
    // The labels are read straight after the last field is set, so the calculator must update them
    // at once. On a miss QVERIFY2 prints the label's full text, since the fragment alone would not
    // show what was there instead.
    for (const QString &text : timingShows)
        QVERIFY2(form.labelTiming->text().contains(text), qPrintable(form.labelTiming->text()));
    for (const QString &text : fitShows)
        QVERIFY2(form.labelFit->text().contains(text), qPrintable(form.labelFit->text()));
    QCOMPARE(form.buttonUse->isEnabled(), usable);
}

void TimingCalculatorTest::basicTimingPrefillsTheMode_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("radioButton");
    QTest::addColumn<QString>("standardShown");
    QTest::addColumn<QString>("focused");

    // A mode on Basic Timing leaves the standard the one choice to make;
    // without one the operator starts with the width.
    QTest::newRow("mode by CVT") << 2560 << 120.0 << QStringLiteral("radioButtonCVT") << QStringLiteral("CVT")
                                 << QStringLiteral("comboBoxStandard");
    // A second standard with the same mode shows that the calculator follows the radio button
    // instead of opening on one fixed entry.
    QTest::newRow("mode by DMT") << 2560 << 120.0 << QStringLiteral("radioButtonDMT") << QStringLiteral("DMT")
                                 << QStringLiteral("comboBoxStandard");
    // The way to a rate the driver's standards cannot have.
    QTest::newRow("rate with decimals") << 2560 << 59.94 << QStringLiteral("radioButtonCVT") << QStringLiteral("CVT")
                                        << QStringLiteral("comboBoxStandard");
    // Height and rate are still filled in for this row; the width of 0 alone is enough to count as
    // no mode. The standard's column is not compared here, as the test returns before it.
    QTest::newRow("no mode") << 0 << 120.0 << QStringLiteral("radioButtonDMT") << QString()
                             << QStringLiteral("spinBoxWidth");
}

void TimingCalculatorTest::basicTimingPrefillsTheMode()
{
    QFETCH(int, width);
    QFETCH(double, rate);
    QFETCH(QString, radioButton);
    QFETCH(QString, standardShown);
    QFETCH(QString, focused);

    ulvVideoModeInputDlg input;
    const InputDialogForm ui(&input);
    input.showOnBasicTiming();
    // The checks on the active window and the focused widget below mean something once the window
    // system has made the dialog active, which happens some time after show.
    QVERIFY(QTest::qWaitForWindowActive(&input));
    ui.spinBoxHRes->setValue(width);
    ui.spinBoxVRes->setValue(1440);
    ui.spinBoxFreq->setValue(rate);
    input.findChild<QRadioButton *>(radioButton)->setChecked(true);
    // A press without a release is enough, as the calculator opens on the press.
    QTest::mousePress(formWidget<QPushButton>(&input, "buttonBasicCalculator"), Qt::LeftButton);

    auto *calculator = input.findChild<TimingCalculator *>();
    // Activation arrives later through the event loop, so QTRY_COMPARE keeps processing events
    // until the calculator is active or its time runs out. A plain comparison could run too early.
    QTRY_COMPARE(QApplication::activeWindow(), calculator);
    const CalculatorForm form(calculator);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QVERIFY(form.buttonUse->isDefault());
    // With no mode there is nothing to carry over, so the row ends with the focus and the default
    // button checked.
    if (width == 0)
        return;
    QCOMPARE(form.spinBoxWidth->value(), width);
    QCOMPARE(form.spinBoxHeight->value(), 1440);
    QCOMPARE(form.doubleSpinBoxRate->value(), rate);
    QCOMPARE(form.comboBoxStandard->currentText(), standardShown);
}

/* Enter in the calculator puts the record's values on Detailed Timing and
 * hands the keyboard back to the dialog, where Enter sends the timing. */
void TimingCalculatorTest::useFillsDetailedTiming()
{
    ulvVideoModeInputDlg input;
    const InputDialogForm ui(&input);
    // Set up before the calculator is used, so the single signal counted at the end also shows
    // that Use by itself sends nothing.
    QSignalSpy sent(&input, &ulvVideoModeInputDlg::addNewTiming);
    input.showOnBasicTiming();
    QVERIFY(QTest::qWaitForWindowActive(&input));
    // Alt+C is the mnemonic of the calculator's button, which keeps the whole path on the
    // keyboard.
    QTest::keyClick(&input, Qt::Key_C, Qt::AltModifier);
    auto *calculator = input.findChild<TimingCalculator *>();
    QTRY_COMPARE(QApplication::activeWindow(), calculator);
    const CalculatorForm form(calculator);
    form.comboBoxStandard->setCurrentText(QStringLiteral("CVT-RB2"));
    // With no mode given the focus starts in the width field. Setting the standard from code does
    // not move it, so the digits go in as the width, replacing the 0 there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3840"));
    form.spinBoxHeight->setValue(2160);
    form.doubleSpinBoxRate->setValue(60);
    // Enter is sent to the focused field, not to the button, so it works through Use being the
    // default button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QVERIFY(!calculator->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &input);
    QCOMPARE(ui.tabVideoMode->currentWidget(), ui.tabDetailed);
    QCOMPARE(QApplication::focusWidget(), ui.spinBoxHTotal);
    // In the order of fields below: the CVT-RB2 4K timing of showsTheTiming_data, with the
    // record's 522.61 MHz given in kHz as 522610. Both arrays must keep the same order and the
    // loop's count of 9.
    const int expected[] = {3920, 3840, 3848, 32, 2222, 2160, 2208, 8, 522610};
    const QSpinBox *fields[] = {ui.spinBoxHTotal,  ui.spinBoxHDisplay,   ui.spinBoxHSyncStart,
                                ui.spinBoxHSyncWidth, ui.spinBoxVTotal,   ui.spinBoxVDisplay,
                                ui.spinBoxVSyncStart, ui.spinBoxVSyncWidth, ui.spinBoxPxlClock};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(fields[i]->value(), expected[i]);
    // The same key as before now reaches the dialog's first Detailed Timing field and has to press
    // that tab's OK, giving one signal.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(sent.count(), 1);
}

void TimingCalculatorTest::saysWhetherEachMonitorTakesIt_data()
{
    QTest::addColumn<QString>("standard");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("withMonitors");
    QTest::addColumn<bool>("thirdLikeFirst");
    QTest::addColumn<QString>("shows");

    // Begins with a newline because each group of monitors has its own line. It is appended to the
    // rows that expect a verdict, as DISPLAY2 has no EDID in them.
    const QString unknown = QStringLiteral("\nDISPLAY2: not known (the system gives no EDID for it)");
    QTest::newRow("inside") << QStringLiteral("CVT-RB2") << 1920 << 120.0 << true << false
                            << QStringLiteral("DISPLAY1: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: "
                                              "fits") + unknown;
    QTest::newRow("too fast") << QStringLiteral("CVT-RB2") << 1920 << 165.0 << true << false
                              << QStringLiteral("DISPLAY1: does not fit: needs 165 Hz; the monitor takes 48-144 Hz")
                                     + unknown;
    // The formula's timing where the record cannot hold it.
    QTest::newRow("beyond the record too")
        << QStringLiteral("CVT") << 3840 << 60.0 << true << false
        << QStringLiteral("DISPLAY1: does not fit: needs 712.75 MHz; the monitor takes up to 600.00 MHz") + unknown;
    // The same mode as the row above under another standard: 522.61 MHz is below 600, 133.3 kHz is
    // within 30-230 and 60 Hz within 48-144, so the monitor takes it.
    QTest::newRow("4K by CVT-RB2")
        << QStringLiteral("CVT-RB2") << 3840 << 60.0 << true << false
        << QStringLiteral("DISPLAY1: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: fits") + unknown;
    // DISPLAY1 and DISPLAY3 share a line although DISPLAY2 stands between them in the list, so
    // grouping goes by the monitor's limits and not by neighbours.
    QTest::newRow("one line for monitors alike")
        << QStringLiteral("CVT-RB2") << 1920 << 165.0 << true << true
        << QStringLiteral("DISPLAY1, DISPLAY3: does not fit: needs 165 Hz; the monitor takes 48-144 Hz") + unknown;
    QTest::newRow("no mode") << QStringLiteral("CVT-RB2") << 0 << 60.0 << true << false << QString();
    QTest::newRow("no displays given") << QStringLiteral("CVT-RB2") << 1920 << 165.0 << false << false << QString();
}

void TimingCalculatorTest::saysWhetherEachMonitorTakesIt()
{
    QFETCH(QString, standard);
    QFETCH(int, width);
    QFETCH(double, rate);
    QFETCH(bool, withMonitors);
    QFETCH(bool, thirdLikeFirst);
    QFETCH(QString, shows);

    TimingCalculator calculator;
    const CalculatorForm form(&calculator);
    if (withMonitors) {
        DisplayMonitors monitors{{"DISPLAY1", TestMonitors::upTo144Hz()},
                                 {"DISPLAY2", TestMonitors::withoutEdid()}};
        if (thirdLikeFirst)
            monitors.emplace_back("DISPLAY3", TestMonitors::upTo144Hz());
        // Given before any mode is set. Without monitors the call is left out altogether, which is
        // the state the last row tests.
        calculator.setMonitors(monitors);
    }
    form.comboBoxStandard->setCurrentText(standard);
    form.doubleSpinBoxRate->setValue(rate);
    // From a mode the monitors were told of, so that none left behind
    // passes for the verdict.
    form.spinBoxHeight->setValue(480);
    form.spinBoxWidth->setValue(640);
    form.spinBoxWidth->setValue(width);
    // Multiplying first keeps the integer division exact: 1920 gives 1080, 3840 gives 2160 and 0
    // stays 0. Written as 9 / 16 * width it would give 0 for any width.
    form.spinBoxHeight->setValue(width * 9 / 16);
    QCOMPARE(form.labelMonitor->text(), shows);
}

// The moc file is included after the class because Q_OBJECT stands in a .cpp file, whose generated
// code needs the class definition in sight.
QTEST_MAIN(TimingCalculatorTest)
#include "TimingCalculatorTest.moc"
