/* SPDX-License-Identifier: MIT */
/*
 * The Basic Timing tab's refresh rate: a rate with decimals (59.94) is
 * taken as typed, where a field of whole numbers would drop the point and
 * read 599; a whole rate shows as it always did, without decimals (60).
 */
#ifndef DRELLIK_RATESPINBOX_H
#define DRELLIK_RATESPINBOX_H

#include <QDoubleSpinBox>
#include <QString>

class RateSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit RateSpinBox(QWidget *parent = nullptr);

    /* Whether the rate is whole hertz, as the driver's standards take it. */
    bool isWhole() const;

    QString textFromValue(double value) const override;
};

#endif
