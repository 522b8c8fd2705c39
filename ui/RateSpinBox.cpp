/* SPDX-License-Identifier: MIT */
#include "RateSpinBox.h"

#include <QLocale>

#include <cmath>

RateSpinBox::RateSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {}

bool RateSpinBox::isWhole() const
{
    return value() == std::round(value());
}

QString RateSpinBox::textFromValue(double value) const
{
    QLocale shown = locale();
    shown.setNumberOptions(shown.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = shown.toString(value, 'f', decimals());
    const QString point = shown.decimalPoint();
    // Zeros come off only behind a decimal point; without this check, 60 shown with no decimals
    // would shrink to 6.
    if (text.contains(point)) {
        while (text.endsWith(shown.zeroDigit()))
            text.chop(1);
        // With two decimals, 60.00 is down to "60." here and loses its point too; 59.94 stays
        // whole.
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}
