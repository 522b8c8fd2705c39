/* SPDX-License-Identifier: MIT */
/*
 * The mode input dialog: its widget tree, the refresh rate it shows for a
 * detailed timing, what its OK buttons send and when, that its fields
 * survive hiding and showing again through the panel's Add, and that every
 * opening takes the operator's typing and Enter.
 */
#include "InputDialogForm.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

/* Digits typed over a field's value, selected as tabbing into it does. */
void typeInto(QAbstractSpinBox *box, const QString &digits)
{
    // Without the selection the digits would join those already in the field instead of replacing
    // them.
    box->selectAll();
    // The key events go straight to this box, so it need not hold the keyboard focus.
    QTest::keyClicks(box, digits);
}

} // namespace

// Each test, and each row of a test with data, gets a fresh dialog from init, so no field value
// carries over. The two tests that go through the panel drop that dialog and use the panel's own
// instead.
class VideoModeInputDlgTest : public QObject {
    Q_OBJECT

private slots:
    // QTest knows init and cleanup by name and calls them around each test function and each of
    // its data rows.
    void init();
    void cleanup();

    void widgetTreeMatchesTheForm_data();
    void widgetTreeMatchesTheForm();
    void windowIsAFixedTopLevelDialog();
    void spinBoxLimits_data();
    void spinBoxLimits();
    void labelsAndButtonsLook();

    void refreshRateShown_data();
    void refreshRateShown();
    void refreshRateIgnoresOtherFields();

    void freshBasicOkSendsZerosWithGtf();
    void basicOkSendsTheStandardCode_data();
    void basicOkSendsTheStandardCode();
    void basicOkSendsTheModeTyped_data();
    void basicOkSendsTheModeTyped();
    void detailedOkSendsEveryField();
    void buttonsActOnPress_data();
    void buttonsActOnPress();
    void dialogHidesAfterTheReceiverReturns();
    void cancelAndAddAgainKeepsEveryField();
    void everyOpeningTakesTypingAndEnter_data();
    void everyOpeningTakesTypingAndEnter();

private:
    // The form holds plain pointers into the dialog. Declared after it, the form is destroyed
    // first; cleanup keeps the same order by hand.
    std::unique_ptr<ulvVideoModeInputDlg> dialog;
    std::unique_ptr<InputDialogForm> form;
};

void VideoModeInputDlgTest::init()
{
    dialog = std::make_unique<ulvVideoModeInputDlg>();
    // Looks up the whole form at once, so a widget that was renamed or dropped ends the run here,
    // before any test body.
    form = std::make_unique<InputDialogForm>(dialog.get());
    dialog->show();
    // Showing is asynchronous on some platforms. If the window does not appear in time the check
    // fails in init, and QTest then skips the test body.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
}

// Safe to run after a test that has already emptied both pointers, since resetting an empty
// unique_ptr does nothing.
void VideoModeInputDlgTest::cleanup()
{
    form.reset();
    dialog.reset();
}

void VideoModeInputDlgTest::widgetTreeMatchesTheForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("text");

    // Plain C strings keep the table compact; QTest turns them into QString when they are streamed
    // into a row, which is the type the columns declare and QFETCH asks for.
    const struct {
        const char *name, *className, *parent, *text;
    } rows[] = {
        {"tabVideoMode", "QTabWidget", "ulvVideoModeInputDlg", ""},
        {"tabBasic", "QWidget", "tabVideoMode", "Basic Timing"},
        {"buttonBasicOK", "QPushButton", "tabBasic", "OK"},
        {"buttonBasicCancel", "QPushButton", "tabBasic", "Cancel"},
        {"groupBoxGlobal", "QGroupBox", "tabBasic", "Global"},
        {"labelHRes", "QLabel", "groupBoxGlobal", "Horizontal Resolution"},
        {"spinBoxHRes", "QSpinBox", "groupBoxGlobal", ""},
        {"spinBoxVRes", "QSpinBox", "groupBoxGlobal", ""},
        {"labelVRes", "QLabel", "groupBoxGlobal", "Vertical Resolution"},
        {"labelFreq", "QLabel", "groupBoxGlobal", "Refresh rate in Hz"},
        // Whole hertz as before, and a rate with decimals as typed.
        {"spinBoxFreq", "RateSpinBox", "groupBoxGlobal", ""},
        {"groupBoxTS", "QGroupBox", "groupBoxGlobal", "Timing Standard"},
        {"radioButtonGTF", "QRadioButton", "groupBoxTS", "GTF"},
        {"radioButtonCVT", "QRadioButton", "groupBoxTS", "CVT"},
        {"radioButtonDMT", "QRadioButton", "groupBoxTS", "DMT"},
        {"tabDetailed", "QWidget", "tabVideoMode", "Detailed Timing"},
        {"groupBoxHorizontal", "QGroupBox", "tabDetailed", "Horizontal Timing"},
        {"labelHTotal", "QLabel", "groupBoxHorizontal", "Total"},
        {"spinBoxHTotal", "QSpinBox", "groupBoxHorizontal", ""},
        {"labelHDisplay", "QLabel", "groupBoxHorizontal", "Display"},
        {"labelHSyncStart", "QLabel", "groupBoxHorizontal", "Sync Start"},
        {"labelHsw", "QLabel", "groupBoxHorizontal", "Sync Width"},
        {"spinBoxHDisplay", "QSpinBox", "groupBoxHorizontal", ""},
        {"spinBoxHSyncStart", "QSpinBox", "groupBoxHorizontal", ""},
        {"spinBoxHSyncWidth", "QSpinBox", "groupBoxHorizontal", ""},
        {"groupBoxVertical", "QGroupBox", "tabDetailed", "Vertical Timing"},
        {"labelVTotal", "QLabel", "groupBoxVertical", "Total"},
        {"spinBoxVTotal", "QSpinBox", "groupBoxVertical", ""},
        {"labelVDisplay", "QLabel", "groupBoxVertical", "Display"},
        {"labelVSyncStart", "QLabel", "groupBoxVertical", "Sync Start"},
        {"labelVsw", "QLabel", "groupBoxVertical", "Sync Width"},
        {"spinBoxVDisplay", "QSpinBox", "groupBoxVertical", ""},
        {"spinBoxVSyncStart", "QSpinBox", "groupBoxVertical", ""},
        {"spinBoxVSyncWidth", "QSpinBox", "groupBoxVertical", ""},
        {"groupBoxGlobal_2", "QGroupBox", "tabDetailed", "Global"},
        {"labePxlClock", "QLabel", "groupBoxGlobal_2", "Pixel Clock in KHz"},
        {"spinBoxPxlClock", "QSpinBox", "groupBoxGlobal_2", ""},
        {"labelFreq_2", "QLabel", "groupBoxGlobal_2", "Refresh Rate in Hz"},
        {"spinBoxDetailedFreq", "QSpinBox", "groupBoxGlobal_2", ""},
        {"checkBoxInterlaced", "QCheckBox", "groupBoxGlobal_2", "Interlaced"},
        {"buttonDetailOK", "QPushButton", "tabDetailed", "OK"},
        {"buttonDetailCancel", "QPushButton", "tabDetailed", "Cancel"},
        // The timing calculator's, one on each tab, where the tab has room.
        {"buttonBasicCalculator", "QPushButton", "tabBasic", "Timing &Calculator..."},
        {"buttonDetailCalculator", "QPushButton", "tabDetailed", "Timing &Calculator..."},
    };
    // Ties the table to the number of widgets it is meant to cover, so a row lost or added by
    // accident stops the build. Change the count and its message together with the table.
    static_assert(sizeof rows / sizeof rows[0] == 44, "the form has 42 widgets and the calculator's two buttons");
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.name << row.className << row.parent << row.text;
}

/* The widget's text as the operator sees it, whatever kind of widget. */
static QString shownText(const ulvVideoModeInputDlg &dialog, const QWidget *widget)
{
    // Push buttons, radio buttons and check boxes all derive from QAbstractButton, so this one
    // cast serves the three kinds in the table.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return group->title();
    // What is left is a tab page, whose title the tab widget holds, or a widget with no caption of
    // its own, such as a spin box.
    const QTabWidget *tabs = formWidget<QTabWidget>(&dialog, "tabVideoMode");
    // The cast is there for indexOf's parameter and changes nothing. The result is -1 for a widget
    // that is not a page, the tab widget itself included, and the text is then empty, as the table
    // expects.
    const int page = tabs->indexOf(const_cast<QWidget *>(widget));
    return page >= 0 ? tabs->tabText(page) : QString();
}

void VideoModeInputDlgTest::widgetTreeMatchesTheForm()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, text);

    // Searching for a plain QWidget and counting the matches catches a name used twice, which
    // findChild would hide by returning the first match.
    const QList<QWidget *> found = dialog->findChildren<QWidget *>(name);
    QCOMPARE(found.count(), 1);
    const QWidget *widget = found.first();
    // Compares the exact class, not a base: the rate field has to report RateSpinBox here,
    // although InputDialogForm finds it as a QDoubleSpinBox.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);

    /* Tab pages sit in the tab widget's own stack, so ask the tab widget. */
    if (parentName == QLatin1String("tabVideoMode"))
        QVERIFY(form->tabVideoMode->indexOf(const_cast<QWidget *>(widget)) >= 0);
    else
        QCOMPARE(widget->parentWidget()->objectName(), parentName);

    QCOMPARE(shownText(*dialog, widget), text);
}

void VideoModeInputDlgTest::windowIsAFixedTopLevelDialog()
{
    QCOMPARE(dialog->objectName(), QStringLiteral("ulvVideoModeInputDlg"));
    QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), QStringLiteral("ulvVideoModeInputDlg"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Video Mode Input"));
    QVERIFY(dialog->isWindow());
    // Not modal, so the window that opened it stays usable while it is up.
    QVERIFY(!dialog->isModal());
    // Equal minimum and maximum sizes are what keep the operator from resizing the window.
    QCOMPARE(dialog->minimumSize(), QSize(494, 394));
    QCOMPARE(dialog->maximumSize(), QSize(494, 394));
    // The order of the tabs matters to everyOpeningTakesTypingAndEnter too, which clicks the
    // second tab by its index.
    QCOMPARE(form->tabVideoMode->indexOf(form->tabBasic), 0);
    QCOMPARE(form->tabVideoMode->indexOf(form->tabDetailed), 1);
    QCOMPARE(form->tabVideoMode->currentWidget(), form->tabBasic);
    QVERIFY(form->tabVideoMode->usesScrollButtons());

    /* Exactly one standard is always chosen, GTF to begin with. */
    QVERIFY(form->radioButtonGTF->isChecked());
    // Choosing DMT must clear GTF without being told to, which shows that the three buttons
    // exclude one another.
    form->radioButtonDMT->setChecked(true);
    QVERIFY(!form->radioButtonGTF->isChecked());
    QVERIFY(!form->radioButtonCVT->isChecked());
    QVERIFY(!form->checkBoxInterlaced->isChecked());
    // The detailed rate is a result and not an input, so the operator cannot type into it;
    // setValue from code still works on a disabled field.
    QVERIFY(!form->spinBoxDetailedFreq->isEnabled());
}

void VideoModeInputDlgTest::spinBoxLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("step");

    QTest::newRow("spinBoxHRes") << "spinBoxHRes" << 16384 << 10;
    QTest::newRow("spinBoxVRes") << "spinBoxVRes" << 16384 << 10;
    QTest::newRow("spinBoxFreq") << "spinBoxFreq" << 1000 << 5;
    // 32767 is the largest int16_t, the type in which detailedOkSendsEveryField reads these eight
    // values back, so a number the field accepts also fits the timing.
    for (const char *name : {"spinBoxHTotal", "spinBoxHDisplay", "spinBoxHSyncStart", "spinBoxHSyncWidth",
                             "spinBoxVTotal", "spinBoxVDisplay", "spinBoxVSyncStart", "spinBoxVSyncWidth"})
        QTest::newRow(name) << name << 32767 << 10;
    QTest::newRow("spinBoxPxlClock") << "spinBoxPxlClock" << 1000000 << 10;
    // This maximum shows up again as the expected rate in the bounded row of
    // refreshRateShown_data.
    QTest::newRow("spinBoxDetailedFreq") << "spinBoxDetailedFreq" << 100000000 << 10;
}

void VideoModeInputDlgTest::spinBoxLimits()
{
    QFETCH(QString, name);
    QFETCH(int, maximum);
    QFETCH(int, step);

    // The rate's field holds decimals; its limits are whole all the same.
    auto *spinBox = dialog->findChild<QAbstractSpinBox *>(name);
    // Needed before the properties are read: the lookup returns null for an unknown name, and the
    // lines below dereference it.
    QVERIFY(spinBox != nullptr);
    QCOMPARE(spinBox->property("minimum").toDouble(), 0.0);
    QCOMPARE(spinBox->property("maximum").toDouble(), double(maximum));
    QCOMPARE(spinBox->property("singleStep").toDouble(), double(step));
    QCOMPARE(spinBox->property("value").toDouble(), 0.0);
    // The rate field has to show 0 just like the whole-number fields, with no decimals after it.
    QCOMPARE(spinBox->text(), QStringLiteral("0"));
    QVERIFY(spinBox->property("prefix").toString().isEmpty() && spinBox->property("suffix").toString().isEmpty());
    // With keyboard tracking the value changes at each key and not when the field is left; the
    // refresh rate that follows the typing depends on it.
    QVERIFY(spinBox->keyboardTracking());
}

void VideoModeInputDlgTest::labelsAndButtonsLook()
{
    // findChildren goes down the whole tree, so the labels of the calculator, itself a child of
    // the dialog, must have this font as well.
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        const QFont font = label->font();
        QCOMPARE(font.family(), QStringLiteral("MS Shell Dlg 2"));
        QCOMPARE(font.pointSize(), 8);
        // QCOMPARE wants both sides of one type, hence the cast of the enumerator to int.
        QCOMPARE(font.weight(), int(QFont::Normal));
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    }
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    // OK, Cancel and the calculator's button on each tab, and the
    // calculator's own Use and Close, all grey.
    QCOMPARE(buttons.count(), 8);
    for (const QPushButton *button : buttons)
        QCOMPARE(button->styleSheet(), QStringLiteral("background-color: rgb(199, 199, 199);"));
    QCOMPARE(dialog->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);"));
}

void VideoModeInputDlgTest::refreshRateShown_data()
{
    QTest::addColumn<int>("pixelClock");
    QTest::addColumn<int>("hTotal");
    QTest::addColumn<int>("vTotal");
    QTest::addColumn<int>("refreshRate");

    QTest::newRow("60.0 exactly") << 148500 << 2200 << 1125 << 60;
    // 25175 kHz over 800 x 525 = 420000 pixels is 59.94 Hz. Cutting off the decimals would show
    // 59, so the expected 60 demands rounding.
    QTest::newRow("59.94 rounds up") << 25175 << 800 << 525 << 60;
    QTest::newRow("59.52 rounds up") << 25000 << 800 << 525 << 60;
    QTest::newRow("29.97 rounds up") << 74176 << 2200 << 1125 << 30;
    // The exact quotient is 512259000 / 35328208 = 14.49999955. With a half added, that is
    // 14.99999955, which double precision would cut to 14; a float cannot hold it and rounds to
    // 15. The row pins the single-precision result, so changing the type of the calculation breaks
    // it.
    QTest::newRow("single precision before truncation") << 512259 << 6896 << 5123 << 15;
    // 1000000 kHz over a single pixel is 1000000000 Hz, ten times what the field can hold, so its
    // maximum is shown.
    QTest::newRow("bounded by the spin box") << 1000000 << 1 << 1 << 100000000;
    QTest::newRow("no clock") << 0 << 2200 << 1125 << 0;
    // A zero total would be a divisor, so the rate has to read 0 instead of being calculated.
    QTest::newRow("no horizontal total") << 148500 << 0 << 1125 << 0;
    QTest::newRow("no vertical total") << 148500 << 2200 << 0 << 0;
}

void VideoModeInputDlgTest::refreshRateShown()
{
    QFETCH(int, pixelClock);
    QFETCH(int, hTotal);
    QFETCH(int, vTotal);
    QFETCH(int, refreshRate);

    /* Start from a shown rate, so a zero in the row must clear it. */
    form->spinBoxHTotal->setValue(800);
    form->spinBoxVTotal->setValue(525);
    form->spinBoxPxlClock->setValue(25175);
    // Confirms the starting point: were the field at 0 already, the rows that expect 0 would pass
    // even if nothing was updated.
    QCOMPARE(form->spinBoxDetailedFreq->value(), 60);

    // Each of the three calls can trigger a calculation from a mix of old and new values. The
    // figure left after the last one is what counts.
    form->spinBoxPxlClock->setValue(pixelClock);
    form->spinBoxHTotal->setValue(hTotal);
    form->spinBoxVTotal->setValue(vTotal);
    QCOMPARE(form->spinBoxDetailedFreq->value(), refreshRate);
}

void VideoModeInputDlgTest::refreshRateIgnoresOtherFields()
{
    const InputDialogForm &ui = *form;

    /* It follows the keyboard, and stays 0 until all three are positive.
     * Each field's 0 is selected, as tabbing into it does: typed before
     * the 0, the digits would make ten times the value. */
    ui.tabVideoMode->setCurrentWidget(ui.tabDetailed);
    typeInto(ui.spinBoxPxlClock, QStringLiteral("148500"));
    typeInto(ui.spinBoxHTotal, QStringLiteral("2200"));
    // Clock and horizontal total are in, but the vertical total is still 0, so no rate may appear
    // yet.
    QCOMPARE(ui.spinBoxDetailedFreq->value(), 0);
    typeInto(ui.spinBoxVTotal, QStringLiteral("1125"));
    // 148500000 / (2200 x 1125) = 60. The intermediate totals 1, 11 and 112 have given other rates
    // on the way; the last digit settles it.
    QCOMPARE(ui.spinBoxDetailedFreq->value(), 60);

    /* Only the clock and the totals trigger a new figure. */
    ui.spinBoxDetailedFreq->setValue(7);
    // The 7 just set is a marker no calculation from these fields would give: a new figure would
    // be 60 again, so finding 7 at the end shows that none was made.
    ui.checkBoxInterlaced->setChecked(true);
    ui.spinBoxHDisplay->setValue(1920);
    ui.spinBoxHSyncStart->setValue(2008);
    ui.spinBoxHSyncWidth->setValue(44);
    ui.spinBoxVDisplay->setValue(1080);
    ui.spinBoxVSyncStart->setValue(1084);
    ui.spinBoxVSyncWidth->setValue(5);
    QCOMPARE(ui.spinBoxDetailedFreq->value(), 7);
}

void VideoModeInputDlgTest::freshBasicOkSendsZerosWithGtf()
{
    QSignalSpy spy(dialog.get(), &ulvVideoModeInputDlg::addNewMode);
    QTest::mouseClick(form->buttonBasicOK, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // Untouched fields go out as they stand, zeros included, with 2 for GTF, the standard chosen
    // at the start. The dialog does not hold back an empty mode.
    QCOMPARE(spy.at(0), (QVariantList{0, 0, 0, 2}));
    QVERIFY(dialog->isHidden());
}

void VideoModeInputDlgTest::basicOkSendsTheStandardCode_data()
{
    QTest::addColumn<QString>("radioButton");
    // The codes are 1, 2 and 4, not a running index, so a button's position cannot stand in for
    // its code.
    QTest::addColumn<int>("code");
    QTest::newRow("CVT") << "radioButtonCVT" << 1;
    QTest::newRow("GTF") << "radioButtonGTF" << 2;
    QTest::newRow("DMT") << "radioButtonDMT" << 4;
}

void VideoModeInputDlgTest::basicOkSendsTheStandardCode()
{
    QFETCH(QString, radioButton);
    QFETCH(int, code);

    /* Start from another choice, so the click must move the selection. */
    form->radioButtonDMT->setChecked(code != 4);
    // For CVT and GTF the line above has chosen DMT and this one changes nothing. For DMT it is
    // the other way round: CVT is chosen here, so the click on DMT has something to move.
    form->radioButtonCVT->setChecked(code == 4);
    QTest::mouseClick(dialog->findChild<QRadioButton *>(radioButton), Qt::LeftButton);

    form->spinBoxHRes->setValue(1280);
    form->spinBoxVRes->setValue(1024);
    form->spinBoxFreq->setValue(75);
    // Created right before the click, so the count covers this one press of OK.
    QSignalSpy spy(dialog.get(), &ulvVideoModeInputDlg::addNewMode);
    QTest::mouseClick(form->buttonBasicOK, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), (QVariantList{1280, 1024, 75, code}));
}

void VideoModeInputDlgTest::basicOkSendsTheModeTyped_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("rate");
    QTest::newRow("144 Hz") << "2560" << "1440" << "144";
    QTest::newRow("5120 wide") << "5120" << "1440" << "60";
    // These are the maxima from spinBoxLimits_data, so the last digit of each number must still be
    // accepted.
    QTest::newRow("the driver's largest") << "16384" << "16384" << "1000";
}

/* Typed digit by digit, as the operator enters a mode: a field that
 * stopped short of the driver's limits kept the digits before the last,
 * and OK asked for 2560x1440@14. */
void VideoModeInputDlgTest::basicOkSendsTheModeTyped()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, rate);

    form->radioButtonCVT->setChecked(true);
    // The rate field is a double spin box and the other two are not, so the list uses the base
    // class they share, which is also what typeInto takes.
    const std::pair<QAbstractSpinBox *, QString> fields[] = {
        {form->spinBoxHRes, width}, {form->spinBoxVRes, height}, {form->spinBoxFreq, rate}};
    for (const auto &[box, digits] : fields)
        typeInto(box, digits);
    QSignalSpy spy(dialog.get(), &ulvVideoModeInputDlg::addNewMode);
    // Return is pressed in the last field typed into, without leaving it first, so its digits must
    // count already and the tab's OK must be the default button.
    QTest::keyClick(form->spinBoxFreq, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), (QVariantList{width.toInt(), height.toInt(), rate.toInt(), 1}));
}

void VideoModeInputDlgTest::detailedOkSendsEveryField()
{
    const InputDialogForm &ui = *form;
    ui.tabVideoMode->setCurrentWidget(ui.tabDetailed);
    // The eight sizes are all different, so a pair swapped between the fields and the timing would
    // show in the comparisons.
    ui.spinBoxHTotal->setValue(10000);
    ui.spinBoxHDisplay->setValue(1920);
    ui.spinBoxHSyncStart->setValue(2008);
    ui.spinBoxHSyncWidth->setValue(44);
    ui.spinBoxVTotal->setValue(1125);
    ui.spinBoxVDisplay->setValue(1080);
    ui.spinBoxVSyncStart->setValue(1084);
    ui.spinBoxVSyncWidth->setValue(5);
    ui.spinBoxPxlClock->setValue(1000000);
    ui.checkBoxInterlaced->setChecked(true);

    QSignalSpy timingSpy(dialog.get(), &ulvVideoModeInputDlg::addNewTiming);
    QSignalSpy modeSpy(dialog.get(), &ulvVideoModeInputDlg::addNewMode);
    QTest::mouseClick(ui.buttonDetailOK, Qt::LeftButton);
    // The two tabs have separate signals; OK on this one must not send a mode as well.
    QCOMPARE(modeSpy.count(), 0);
    QCOMPARE(timingSpy.count(), 1);
    // The spy stores arguments as QVariant. A cast from another type would yield a default
    // VideoTiming and not an error, so the comparisons below also prove the type.
    const auto timing = qvariant_cast<VideoTiming>(timingSpy.at(0).at(0));
    QCOMPARE(timing.hTotal, int16_t(10000));
    QCOMPARE(timing.hDisplay, int16_t(1920));
    QCOMPARE(timing.hSyncStart, int16_t(2008));
    QCOMPARE(timing.hSyncWidth, int16_t(44));
    QCOMPARE(timing.vTotal, int16_t(1125));
    QCOMPARE(timing.vDisplay, int16_t(1080));
    QCOMPARE(timing.vSyncStart, int16_t(1084));
    QCOMPARE(timing.vSyncWidth, int16_t(5));
    QCOMPARE(timing.pixelClock, uint32_t(1000000));
    QVERIFY(timing.interlaced);
    QVERIFY(dialog->isHidden());

    /* Unchecked, and entered as it stands: nothing is checked for sense. */
    dialog->show();
    ui.checkBoxInterlaced->setChecked(false);
    ui.spinBoxPxlClock->setValue(0);
    QTest::mouseClick(ui.buttonDetailOK, Qt::LeftButton);
    // The spy goes on counting over both openings, so the second timing is at index 1.
    QCOMPARE(timingSpy.count(), 2);
    const auto second = qvariant_cast<VideoTiming>(timingSpy.at(1).at(0));
    QVERIFY(!second.interlaced);
    QCOMPARE(second.pixelClock, uint32_t(0));
    // Not set again since the first OK, so this shows that sending and hiding leave the other
    // fields as they were.
    QCOMPARE(second.hSyncStart, int16_t(2008));
}

void VideoModeInputDlgTest::buttonsActOnPress_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("sendsMode");
    QTest::addColumn<bool>("sendsTiming");
    QTest::newRow("Basic OK") << "buttonBasicOK" << true << false;
    QTest::newRow("Basic Cancel") << "buttonBasicCancel" << false << false;
    QTest::newRow("Detailed OK") << "buttonDetailOK" << false << true;
    QTest::newRow("Detailed Cancel") << "buttonDetailCancel" << false << false;
}

void VideoModeInputDlgTest::buttonsActOnPress()
{
    QFETCH(QString, buttonName);
    QFETCH(bool, sendsMode);
    QFETCH(bool, sendsTiming);

    auto *button = dialog->findChild<QPushButton *>(buttonName);
    // Each of these buttons is a direct child of its tab page, so its parent is the page to bring
    // to the front before pressing.
    form->tabVideoMode->setCurrentWidget(button->parentWidget());
    QSignalSpy modeSpy(dialog.get(), &ulvVideoModeInputDlg::addNewMode);
    QSignalSpy timingSpy(dialog.get(), &ulvVideoModeInputDlg::addNewTiming);

    QTest::mousePress(button, Qt::LeftButton);
    // Counted between press and release: a button wired to the click or the release would still
    // stand at 0 here.
    QCOMPARE(modeSpy.count(), sendsMode ? 1 : 0);
    QCOMPARE(timingSpy.count(), sendsTiming ? 1 : 0);
    QVERIFY(dialog->isHidden());

    // The release reaches a button whose dialog is hidden already. It must not send a second time,
    // which the sum below checks.
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(modeSpy.count() + timingSpy.count(), sendsMode || sendsTiming ? 1 : 0);
}

void VideoModeInputDlgTest::dialogHidesAfterTheReceiverReturns()
{
    int visibleDuringEmission = 0;
    // The connections are direct, as both objects live in one thread, so this runs inside the
    // emission and sees the dialog as a receiver does. It holds a reference to a local counter, so
    // no button may be pressed once the test function has returned.
    const auto record = [&] { visibleDuringEmission += dialog->isVisible() ? 1 : 0; };
    connect(dialog.get(), &ulvVideoModeInputDlg::addNewMode, this, record);
    connect(dialog.get(), &ulvVideoModeInputDlg::addNewTiming, this, record);

    QTest::mouseClick(form->buttonBasicOK, Qt::LeftButton);
    QVERIFY(dialog->isHidden());
    dialog->show();
    QTest::mouseClick(form->buttonDetailOK, Qt::LeftButton);
    QVERIFY(dialog->isHidden());
    // One for each signal. A dialog that hid itself before emitting would leave the count lower.
    QCOMPARE(visibleDuringEmission, 2);
}

void VideoModeInputDlgTest::cancelAndAddAgainKeepsEveryField()
{
    // The panel brings its own dialog, so the one made by init goes first, the form before the
    // dialog it points into. cleanup then finds both empty.
    form.reset();
    dialog.reset();
    ulvVideoMode panel;
    // The input dialog exists as soon as the panel is built, so the form can be looked up before
    // the first Add.
    ulvVideoModeInputDlg *input = panel.inputDialog;
    const InputDialogForm ui(input);
    auto *add = panel.findChild<QPushButton *>(QStringLiteral("pushButtonAdd"));

    QTest::mouseClick(add, Qt::LeftButton);
    QVERIFY(input->isVisible());
    ui.spinBoxHRes->setValue(1600);
    ui.spinBoxVRes->setValue(1200);
    ui.spinBoxFreq->setValue(85);
    ui.radioButtonCVT->setChecked(true);
    ui.tabVideoMode->setCurrentWidget(ui.tabDetailed);
    const int detailed[] = {2160, 1600, 1664, 192, 1250, 1200, 1201, 3};
    QSpinBox *const detailedBoxes[] = {ui.spinBoxHTotal,     ui.spinBoxHDisplay,  ui.spinBoxHSyncStart,
                                       ui.spinBoxHSyncWidth, ui.spinBoxVTotal,    ui.spinBoxVDisplay,
                                       ui.spinBoxVSyncStart, ui.spinBoxVSyncWidth};
    for (int i = 0; i < 8; ++i)
        detailedBoxes[i]->setValue(detailed[i]);
    ui.spinBoxPxlClock->setValue(162000);
    ui.checkBoxInterlaced->setChecked(true);
    // 162000000 / (2160 x 1250) = 60, a figure that has to survive the reopening like the fields
    // it comes from.
    QCOMPARE(ui.spinBoxDetailedFreq->value(), 60);

    QTest::mousePress(ui.buttonDetailCancel, Qt::LeftButton);
    QVERIFY(input->isHidden());
    QTest::mouseClick(add, Qt::LeftButton);

    QVERIFY(input->isVisible());
    // The same object must come back: a new dialog would lose the fields and leave the pointers in
    // ui dangling.
    QCOMPARE(panel.inputDialog, input);
    // The one thing not kept is the tab: the dialog was left on Detailed Timing, yet Add opens it
    // on Basic Timing.
    QCOMPARE(ui.tabVideoMode->currentWidget(), ui.tabBasic);
    QCOMPARE(ui.spinBoxHRes->value(), 1600);
    QCOMPARE(ui.spinBoxVRes->value(), 1200);
    // This field holds a double, so the expected value is written as one; QCOMPARE does not mix
    // types.
    QCOMPARE(ui.spinBoxFreq->value(), 85.0);
    QVERIFY(ui.radioButtonCVT->isChecked());
    for (int i = 0; i < 8; ++i)
        QCOMPARE(detailedBoxes[i]->value(), detailed[i]);
    QCOMPARE(ui.spinBoxPxlClock->value(), 162000);
    QVERIFY(ui.checkBoxInterlaced->isChecked());
    QCOMPARE(ui.spinBoxDetailedFreq->value(), 60);
}

/* How the operator leaves the dialog. */
enum class Leaving { Enter, OkClicked, Cancel, Escape };
// Lets QTest carry the enumeration in a data column. It must stand outside any namespace and
// before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(Leaving)

namespace {

/* Where the keyboard sends keys: the window's focused widget. */
QWidget *keyboardTarget(QWidget *window)
{
    // Asks the window for its own focus widget, which Qt remembers even while the window is not
    // the active one. When no child has had the focus, the window itself takes the key.
    return window->focusWidget() ? window->focusWidget() : window;
}

// Enter and Escape go to whatever has the focus, so they work if the dialog's default button and
// key handling are right; the mouse cases address their button directly.
void leave(QWidget *window, QPushButton *ok, QPushButton *cancel, Leaving how)
{
    switch (how) {
    case Leaving::Enter:
        QTest::keyClick(keyboardTarget(window), Qt::Key_Return);
        break;
    case Leaving::OkClicked:
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case Leaving::Cancel:
        QTest::mouseClick(cancel, Qt::LeftButton);
        break;
    case Leaving::Escape:
        QTest::keyClick(keyboardTarget(window), Qt::Key_Escape);
        break;
    }
}

} // namespace

void VideoModeInputDlgTest::everyOpeningTakesTypingAndEnter_data()
{
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<Leaving>("firstLeaving");

    const struct {
        const char *name;
        Leaving leaving;
    } leavings[] = {{"Enter", Leaving::Enter},
                    {"OK clicked", Leaving::OkClicked},
                    {"Cancel", Leaving::Cancel},
                    {"Escape", Leaving::Escape}};
    // Two tabs by four ways of leaving make eight rows, with names such as "Basic Timing, first
    // left by Cancel".
    for (bool detailed : {false, true}) {
        for (const auto &leaving : leavings)
            QTest::addRow("%s, first left by %s", detailed ? "Detailed Timing" : "Basic Timing", leaving.name)
                << detailed << leaving.leaving;
    }
}

/* Through the panel's Add, as the operator opens it: on every opening the
 * digits typed go into the first field of the tab shown, also after
 * switching tabs, and Enter presses that tab's OK, however the dialog was
 * left the time before. */
void VideoModeInputDlgTest::everyOpeningTakesTypingAndEnter()
{
    QFETCH(bool, detailed);
    QFETCH(Leaving, firstLeaving);

    form.reset();
    dialog.reset();
    ulvVideoMode panel;
    ulvVideoModeInputDlg *input = panel.inputDialog;
    const InputDialogForm ui(input);
    auto *add = panel.findChild<QPushButton *>(QStringLiteral("pushButtonAdd"));
    // The row decides once which field, OK and Cancel are meant, so the loop below reads the same
    // for both tabs.
    QSpinBox *const firstField = detailed ? ui.spinBoxHTotal : ui.spinBoxHRes;
    QPushButton *const ok = detailed ? ui.buttonDetailOK : ui.buttonBasicOK;
    QPushButton *const cancel = detailed ? ui.buttonDetailCancel : ui.buttonBasicCancel;
    QSignalSpy modeSpy(input, &ulvVideoModeInputDlg::addNewMode);
    QSignalSpy timingSpy(input, &ulvVideoModeInputDlg::addNewTiming);

    // The second entry replaces the first, which the field still holds.
    const int entries[] = {1600, 1280};
    // Two openings are needed: the first leaves the dialog in the way the row names, the second
    // shows that this did not upset focus, selection or default button.
    for (int opening = 0; opening < 2; ++opening) {
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(input));
        // Expected on the second opening as well, even where the dialog was left on Detailed
        // Timing, because Add returns to the first tab.
        QCOMPARE(input->focusWidget(), ui.spinBoxHRes);
        if (detailed) {
            QTabBar *tabs = ui.tabVideoMode->tabBar();
            // A real click on the tab, not setCurrentWidget, since clicking can put the focus on
            // the tab bar itself. The check after it wants the focus in the first field instead.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            QCOMPARE(ui.tabVideoMode->currentWidget(), ui.tabDetailed);
            QCOMPARE(input->focusWidget(), ui.spinBoxHTotal);
        }
        // The default button has to move with the tab; otherwise Enter on Detailed Timing would
        // press the OK of Basic Timing.
        QVERIFY(ok->isDefault());

        QTest::keyClicks(keyboardTarget(input), QString::number(entries[opening]));
        // On the second opening the field still holds 1600. It reads 1280 afterwards if the old
        // value was selected when the dialog opened or the tab changed.
        QCOMPARE(firstField->value(), entries[opening]);
        // Taken anew on each opening, since whether the first one sent anything depends on the
        // row.
        const qsizetype sentBefore = modeSpy.count() + timingSpy.count();
        const Leaving how = opening == 0 ? firstLeaving : Leaving::Enter;
        leave(input, ok, cancel, how);
        QVERIFY(input->isHidden());
        // Cancel and Escape must hide the dialog without sending either signal. The loop then goes
        // on to the second opening, which ends with Enter in every row.
        if (how != Leaving::Enter && how != Leaving::OkClicked) {
            QCOMPARE(modeSpy.count() + timingSpy.count(), sentBefore);
            continue;
        }
        // Exactly one signal of the two together; reading the matching spy below then shows that
        // it was the one of the tab in use.
        QCOMPARE(modeSpy.count() + timingSpy.count(), sentBefore + 1);
        if (detailed)
            QCOMPARE(qvariant_cast<VideoTiming>(timingSpy.last().at(0)).hTotal, int16_t(entries[opening]));
        else
            QCOMPARE(modeSpy.last().at(0).toInt(), entries[opening]);
    }
}

// Supplies main with the application object the widgets need. The moc file follows because the
// class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(VideoModeInputDlgTest)
#include "VideoModeInputDlgTest.moc"
