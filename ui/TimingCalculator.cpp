/* SPDX-License-Identifier: MIT */
#include "TimingCalculator.h"

#include "ui_TimingCalculator.h"

#include "StandardTimingText.h"
#include "timing/TimingStandard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QStringList>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using DisplayTiming::Timing;

QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), int(text.size()));
}

QString directionLine(const char *direction, int32_t total, int32_t syncStart, int32_t syncWidth, const char *unit)
{
    return QStringLiteral("%1: total %2, sync start %3, sync width %4 %5")
        .arg(QLatin1String(direction))
        .arg(total)
        .arg(syncStart)
        .arg(syncWidth)
        .arg(QLatin1String(unit));
}

/* The clock and the rates the display runs at: from the record's clock
 * when the record holds the timing, else from the formula's. */
QString ratesText(const Timing &timing, bool held)
{
    const Timing rated = held ? DisplayTiming::asRecorded(timing) : timing;
    const QString clock = held
        ? QStringLiteral("Pixel clock: %1 in the record (%2 by the formula)")
              .arg(latin1(DisplayTiming::formatClockMHz(rated.pixelClockHz)),
                   latin1(DisplayTiming::formatClockMHz(timing.pixelClockHz, 3)))
        : QStringLiteral("Pixel clock: %1 by the formula").arg(latin1(DisplayTiming::formatClockMHz(timing.pixelClockHz, 3)));
    return clock + QStringLiteral("\nLine rate: %1, refresh rate: %2")
                       .arg(latin1(lineRateText(DisplayTiming::lineRateKHz(rated))),
                            latin1(DisplayTiming::formatRateHz(DisplayTiming::refreshRateHz(rated))));
}

} // namespace

TimingCalculator::TimingCalculator(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TimingCalculator>())
{
    ui->setupUi(this);
    /* Any size the record's fields hold; the standards say what they
     * cannot time, which a narrower field would only cut short. */
    ui->spinBoxWidth->setMaximum(DisplayTiming::kRecordMaxField);
    ui->spinBoxHeight->setMaximum(DisplayTiming::kRecordMaxField);
    /* Every standard this program computes, in the table's order: a new
     * row appears here by itself. */
    for (const DisplayTiming::StandardRow &row : DisplayTiming::standardRows()) {
        if (row.computedHere())
            ui->comboBoxStandard->addItem(QLatin1String(row.label), int(row.standard));
    }

    const auto valueChanged = qOverload<int>(&QSpinBox::valueChanged);
    connect(ui->spinBoxWidth, valueChanged, this, &TimingCalculator::recompute);
    connect(ui->spinBoxHeight, valueChanged, this, &TimingCalculator::recompute);
    connect(ui->doubleSpinBoxRate, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TimingCalculator::recompute);
    connect(ui->comboBoxStandard, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TimingCalculator::recompute);
    connect(ui->checkBoxVideoOptimized, &QCheckBox::toggled, this, &TimingCalculator::recompute);
    connect(ui->buttonUse, &QPushButton::clicked, this, &TimingCalculator::useTiming);
    connect(ui->buttonClose, &QPushButton::clicked, this, &TimingCalculator::close);
    recompute();
}

TimingCalculator::~TimingCalculator() = default;

void TimingCalculator::showWithMode(int width, int height, double refreshRate,
                                    const DisplayTiming::StandardRow *standard)
{
    const bool given = width > 0 && height > 0 && refreshRate > 0;
    if (given) {
        ui->spinBoxWidth->setValue(width);
        ui->spinBoxHeight->setValue(height);
        ui->doubleSpinBoxRate->setValue(refreshRate);
        const int index = standard ? ui->comboBoxStandard->findData(int(standard->standard)) : -1;
        if (index >= 0)
            ui->comboBoxStandard->setCurrentIndex(index);
    }
    show();
    raise();
    activateWindow();
    if (given) {
        ui->comboBoxStandard->setFocus(Qt::TabFocusReason);
    } else {
        // As tabbing into it would: the value selected, so that the first
        // digits typed replace it.
        ui->spinBoxWidth->setFocus(Qt::TabFocusReason);
        ui->spinBoxWidth->selectAll();
    }
    // Enter anywhere uses the timing; set after the focus has moved, as a
    // button leaving the focus gives up its default.
    ui->buttonUse->setDefault(true);
}

void TimingCalculator::setMonitors(DisplayMonitors displayMonitors)
{
    monitors = std::move(displayMonitors);
    recompute();
}

DisplayTiming::Standard TimingCalculator::selectedStandard() const
{
    return DisplayTiming::Standard(ui->comboBoxStandard->currentData().toInt());
}

void TimingCalculator::recompute()
{
    const DisplayTiming::StandardRow &row = DisplayTiming::standardRow(selectedStandard());
    ui->checkBoxVideoOptimized->setEnabled(row.videoOptimized);
    DisplayTiming::TimingOptions options;
    options.videoOptimized = row.videoOptimized && ui->checkBoxVideoOptimized->isChecked();
    const DisplayTiming::TimingResult result = DisplayTiming::computeTiming(
        row.standard, ui->spinBoxWidth->value(), ui->spinBoxHeight->value(), ui->doubleSpinBoxRate->value(), options);
    if (result.ok)
        showTiming(result.timing);
    else
        showNoTiming(latin1(result.error));
}

void TimingCalculator::showTiming(const Timing &timing)
{
    Timing values;
    std::string problem;
    held = detailedValues(timing, values, problem);
    recorded = held ? videoTimingOf(values) : VideoTiming();
    ui->labelTiming->setText(directionLine("Horizontal", timing.hTotal, timing.hSyncStart, timing.hSyncWidth, "pixels")
                             + QLatin1Char('\n')
                             + directionLine("Vertical", timing.vTotal, timing.vSyncStart, timing.vSyncWidth, "lines")
                             + QLatin1Char('\n') + ratesText(timing, held));
    // drellikctl's words, from their one home.
    ui->labelFit->setText(held ? tr(kRecordHoldsItText)
                               : latin1(recordRefusalText(problem, selectedStandard(), ui->spinBoxWidth->value(),
                                                          ui->spinBoxHeight->value(),
                                                          ui->doubleSpinBoxRate->value())));
    ui->buttonUse->setEnabled(held);
    // What would be written when the record holds it, else the formula's.
    showMonitorVerdicts(held ? values : timing);
}

/* A line for each verdict, naming its displays: a wall of one model's
 * monitors says it once. */
void TimingCalculator::showMonitorVerdicts(const Timing &timing)
{
    std::vector<std::pair<std::string, std::string>> verdicts;
    for (const auto &display : monitors) {
        const std::string verdict = monitorVerdictText(display.second, timing);
        const auto same = std::find_if(verdicts.begin(), verdicts.end(),
                                       [&](const auto &shown) { return shown.second == verdict; });
        if (same == verdicts.end())
            verdicts.emplace_back(display.first, verdict);
        else
            same->first += ", " + display.first;
    }
    QStringList lines;
    for (const auto &verdict : verdicts)
        lines << latin1(verdict.first + ": " + verdict.second);
    ui->labelMonitor->setText(lines.join(QLatin1Char('\n')));
}

void TimingCalculator::showNoTiming(const QString &why)
{
    held = false;
    recorded = VideoTiming();
    ui->labelTiming->clear();
    ui->labelFit->setText(why);
    ui->buttonUse->setEnabled(false);
    ui->labelMonitor->clear();
}

void TimingCalculator::useTiming()
{
    if (!held)
        return;
    // Closed first, so that the dialog that takes the timing takes the
    // keyboard back too.
    close();
    emit timingChosen(recorded);
}
