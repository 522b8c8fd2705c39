/* SPDX-License-Identifier: MIT */
#include "ulvVideoModeInputDlg.h"

#include "ui_ulvVideoModeInputDlg.h"

#include "DriverTimingStandard.h"
#include "OverrideCommands.h"
#include "StandardTimingText.h"
#include "TimingCalculator.h"
#include "VrelRecords.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QMessageBox>
#include <QSpinBox>

#include <utility>

namespace {

/* Where the window offers a rate with decimals: the calculator's reduced
 * blanking takes one, as drellikctl's --standard cvt-rb2 does. */
constexpr const char *kRateWithDecimalsWay = "use CVT-RB2 in the Timing Calculator or a detailed timing";

/* The refresh rate in Hz that a pixel clock in kHz gives over the two
 * totals, rounded half up, or 0 when any of the three is not positive.
 * The operator sees the figure the driver's own tools show: the sum is
 * rounded to single precision before it is truncated, so 14.9999995
 * shows as 15. The record the driver gets rounds differently on purpose
 * (detailedRefreshRate in VrelRecords.h): 52710 kHz over 800 x 525 shows
 * 126 here and is written as 125. The spin boxes bound the product of the totals to
 * 100,000,000 and the result to 1,000,000,000. */
int refreshRateOfTiming(int pixelClockKHz, int hTotal, int vTotal)
{
    if (pixelClockKHz <= 0 || hTotal <= 0 || vTotal <= 0)
        return 0;
    const int32_t totals = hTotal * vTotal;
    const float rate = static_cast<float>(static_cast<double>(pixelClockKHz) / totals * 1000.0 + 0.5);
    return static_cast<int>(rate);
}

} // namespace

ulvVideoModeInputDlg::ulvVideoModeInputDlg(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ulvVideoModeInputDlg>()), calculator(new TimingCalculator(this))
{
    qRegisterMetaType<VideoTiming>("VideoTiming");

    ui->setupUi(this);

    /* OK and Cancel act as soon as the button goes down. They close the
     * window rather than only hide it: closing hides it too, and lets the
     * program end when no other window of it is left, as it does when the
     * main window was closed first. */
    connect(ui->buttonBasicOK, &QPushButton::pressed, this, &ulvVideoModeInputDlg::okBtnPressed);
    connect(ui->buttonBasicCancel, &QPushButton::pressed, this, &ulvVideoModeInputDlg::close);
    connect(ui->buttonDetailOK, &QPushButton::pressed, this, &ulvVideoModeInputDlg::okDetailedBtnPressed);
    connect(ui->buttonDetailCancel, &QPushButton::pressed, this, &ulvVideoModeInputDlg::close);

    /* On pressed() like the dialog's other buttons; a mnemonic presses at
     * once too, and releases only after a while. */
    connect(ui->buttonBasicCalculator, &QPushButton::pressed, this, &ulvVideoModeInputDlg::openCalculator);
    connect(ui->buttonDetailCalculator, &QPushButton::pressed, this, &ulvVideoModeInputDlg::openCalculator);
    connect(calculator, &TimingCalculator::timingChosen, this, &ulvVideoModeInputDlg::takeTiming);

    /* A tab the operator switches to takes the typing at once, and Enter
     * presses its OK. */
    connect(ui->tabVideoMode, &QTabWidget::currentChanged, this, &ulvVideoModeInputDlg::readyCurrentTab);
    /* A field's value selected when the focus comes to it from outside the
     * dialog, as when the window opens or is activated again: a line edit
     * drops its selection when its window activates while it has no focus
     * yet, and the window activates only after it is shown. */
    connect(qApp, &QApplication::focusChanged, this, [this](const QWidget *from, QWidget *to) {
        auto *field = qobject_cast<QAbstractSpinBox *>(to);
        if (field != nullptr && field->window() == this && (from == nullptr || from->window() != this))
            field->selectAll();
    });

    /* Only the clock and the two totals enter the refresh rate. */
    const auto valueChanged = qOverload<int>(&QSpinBox::valueChanged);
    connect(ui->spinBoxHTotal, valueChanged, this, &ulvVideoModeInputDlg::updateRefreshRate);
    connect(ui->spinBoxVTotal, valueChanged, this, &ulvVideoModeInputDlg::updateRefreshRate);
    connect(ui->spinBoxPxlClock, valueChanged, this, &ulvVideoModeInputDlg::updateRefreshRate);
}

ulvVideoModeInputDlg::~ulvVideoModeInputDlg() = default;

void ulvVideoModeInputDlg::showOnBasicTiming()
{
    show();
    ui->tabVideoMode->setCurrentWidget(ui->tabBasic);
    /* Also when Basic Timing was the current tab already, which switches
     * nothing. */
    readyCurrentTab();
}

void ulvVideoModeInputDlg::setMonitors(DisplayMonitors monitors)
{
    calculator->setMonitors(std::move(monitors));
}

void ulvVideoModeInputDlg::readyCurrentTab()
{
    const bool basic = ui->tabVideoMode->currentWidget() == ui->tabBasic;
    /* Left to itself the dialog would focus the first widget of its tab
     * order, which takes no digits. As tabbing into it would: the value
     * selected, so the first digits typed replace it. */
    QSpinBox *firstField = basic ? ui->spinBoxHRes : ui->spinBoxHTotal;
    firstField->setFocus(Qt::TabFocusReason);
    firstField->selectAll();
    /* Enter in a field reaches the dialog's default button, which it
     * clicks: OK's pressed() comes first, as from the mouse. Left to
     * itself the dialog keeps as default the button that last had the
     * focus, even one on the hidden tab. Set after the focus has moved:
     * a button leaving the focus gives up its default. */
    (basic ? ui->buttonBasicOK : ui->buttonDetailOK)->setDefault(true);
}

void ulvVideoModeInputDlg::okBtnPressed()
{
    const int width = ui->spinBoxHRes->value();
    const int height = ui->spinBoxVRes->value();
    // The driver computes its standards from whole hertz: a rate with
    // decimals is refused here, with the way to it, and the form stays
    // as typed.
    if (!ui->spinBoxFreq->isWhole()) {
        refuseRateWithDecimals();
        return;
    }
    emit addNewMode(width, height, int(ui->spinBoxFreq->value()), selectedTimingStandard());
    close();
}

void ulvVideoModeInputDlg::refuseRateWithDecimals()
{
    const DisplayTiming::StandardRow *row = DisplayTiming::standardOfDriverCode(
        writtenStandardCode(selectedTimingStandard()));
    const QString rate = ui->spinBoxFreq->text();
    const QString why =
        QStringLiteral("%1x%2@%3: ").arg(ui->spinBoxHRes->value()).arg(ui->spinBoxVRes->value()).arg(rate)
        + QString::fromStdString(notWholeRateText(row ? row->standard : DisplayTiming::Standard::Gtf,
                                                  rate.toStdString(), kRateWithDecimalsWay));
    // Built as the main window builds its messages: no parent, modal.
    QMessageBox box(QMessageBox::Warning, tr("Drellik"), tr(kAddModeFailedText), QMessageBox::Ok, nullptr);
    box.setInformativeText(why);
    box.exec();
}

void ulvVideoModeInputDlg::okDetailedBtnPressed()
{
    emit addNewTiming(enteredTiming());
    close();
}

void ulvVideoModeInputDlg::updateRefreshRate()
{
    ui->spinBoxDetailedFreq->setValue(
        refreshRateOfTiming(ui->spinBoxPxlClock->value(), ui->spinBoxHTotal->value(), ui->spinBoxVTotal->value()));
}

int ulvVideoModeInputDlg::selectedTimingStandard() const
{
    if (ui->radioButtonCVT->isChecked())
        return StandardCvt;
    if (ui->radioButtonGTF->isChecked())
        return StandardGtf;
    if (ui->radioButtonDMT->isChecked())
        return StandardDmt;
    return 0;
}

VideoTiming ulvVideoModeInputDlg::enteredTiming() const
{
    /* The timing fields' ranges (0 to 10000) always fit 16 bits. */
    const auto field = [](const QSpinBox *spinBox) { return static_cast<int16_t>(spinBox->value()); };

    VideoTiming timing;
    timing.hTotal = field(ui->spinBoxHTotal);
    timing.hDisplay = field(ui->spinBoxHDisplay);
    timing.hSyncStart = field(ui->spinBoxHSyncStart);
    timing.hSyncWidth = field(ui->spinBoxHSyncWidth);
    timing.vTotal = field(ui->spinBoxVTotal);
    timing.vDisplay = field(ui->spinBoxVDisplay);
    timing.vSyncStart = field(ui->spinBoxVSyncStart);
    timing.vSyncWidth = field(ui->spinBoxVSyncWidth);
    timing.pixelClock = static_cast<uint32_t>(ui->spinBoxPxlClock->value());
    timing.interlaced = ui->checkBoxInterlaced->isChecked();
    return timing;
}

void ulvVideoModeInputDlg::openCalculator()
{
    calculator->showWithMode(ui->spinBoxHRes->value(), ui->spinBoxVRes->value(), ui->spinBoxFreq->value(),
                             DisplayTiming::standardOfDriverCode(selectedTimingStandard()));
}

void ulvVideoModeInputDlg::takeTiming(const VideoTiming &timing)
{
    const std::pair<QSpinBox *, int> fields[] = {
        {ui->spinBoxHTotal, timing.hTotal},         {ui->spinBoxHDisplay, timing.hDisplay},
        {ui->spinBoxHSyncStart, timing.hSyncStart}, {ui->spinBoxHSyncWidth, timing.hSyncWidth},
        {ui->spinBoxVTotal, timing.vTotal},         {ui->spinBoxVDisplay, timing.vDisplay},
        {ui->spinBoxVSyncStart, timing.vSyncStart}, {ui->spinBoxVSyncWidth, timing.vSyncWidth},
        {ui->spinBoxPxlClock, int(timing.pixelClock)},
    };
    for (const auto &field : fields)
        field.first->setValue(field.second);
    ui->checkBoxInterlaced->setChecked(timing.interlaced);
    // The keyboard comes back here, on OK's tab, so that Enter writes it.
    raise();
    activateWindow();
    if (ui->tabVideoMode->currentWidget() == ui->tabDetailed)
        readyCurrentTab();
    else
        ui->tabVideoMode->setCurrentWidget(ui->tabDetailed);
}
