/* SPDX-License-Identifier: MIT */
/*
 * The mode input dialog's widgets as the tests reach them: by object name,
 * as the operator's tools would, since the dialog keeps its form private.
 * A widget that is missing ends the test run at once with its name.
 */
#ifndef DRELLIK_TESTS_INPUTDIALOGFORM_H
#define DRELLIK_TESTS_INPUTDIALOGFORM_H

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>
#include <QtGlobal>

template <typename Widget> Widget *formWidget(const QWidget *form, const char *name)
{
    auto *widget = form->findChild<Widget *>(QLatin1String(name));
    if (widget == nullptr)
        qFatal("the form has no %s named %s", Widget::staticMetaObject.className(), name);
    return widget;
}

struct InputDialogForm {
    explicit InputDialogForm(const QWidget *dialog) : dialog(dialog) {}

    const QWidget *dialog;
#define DRELLIK_FORM_WIDGET(type, name) type *const name = formWidget<type>(dialog, #name);
    DRELLIK_FORM_WIDGET(QTabWidget, tabVideoMode)
    DRELLIK_FORM_WIDGET(QWidget, tabBasic)
    DRELLIK_FORM_WIDGET(QWidget, tabDetailed)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxHRes)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxVRes)
    DRELLIK_FORM_WIDGET(QDoubleSpinBox, spinBoxFreq)
    DRELLIK_FORM_WIDGET(QRadioButton, radioButtonCVT)
    DRELLIK_FORM_WIDGET(QRadioButton, radioButtonGTF)
    DRELLIK_FORM_WIDGET(QRadioButton, radioButtonDMT)
    DRELLIK_FORM_WIDGET(QPushButton, buttonBasicOK)
    DRELLIK_FORM_WIDGET(QPushButton, buttonBasicCancel)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxHTotal)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxHDisplay)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxHSyncStart)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxHSyncWidth)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxVTotal)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxVDisplay)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxVSyncStart)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxVSyncWidth)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxPxlClock)
    DRELLIK_FORM_WIDGET(QSpinBox, spinBoxDetailedFreq)
    DRELLIK_FORM_WIDGET(QCheckBox, checkBoxInterlaced)
    DRELLIK_FORM_WIDGET(QPushButton, buttonDetailOK)
    DRELLIK_FORM_WIDGET(QPushButton, buttonDetailCancel)
#undef DRELLIK_FORM_WIDGET
};

#endif
