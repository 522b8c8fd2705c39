// SPDX-License-Identifier: MIT
/*
 * Every text of the three forms fits the room the form gives it, in the
 * face and size the program draws them with: labels, buttons, check boxes,
 * radio buttons, group box titles and tabs. A text that does not fit is
 * cut or elided on screen.
 */
#include "DialogFont.h"
#include "ulvMavrin.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

// What a text needs and the room it has, both in the widget's own terms.
struct Fit {
    QSize needed;
    QSize room;
};

QSize textSize(const QWidget *widget, const QString &text)
{
    return widget->fontMetrics().size(Qt::TextShowMnemonic, text);
}

// The label's own size hint holds its text (plain or rich), margin and indent.
Fit labelFit(const QLabel *label)
{
    return {label->sizeHint(), label->size()};
}

// The style's contents rectangle leaves out the indicator of check boxes and
// radio buttons and the frame of push buttons. The push button's own size
// hint is no measure: styles give it a minimum width whatever its text.
Fit buttonFit(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    return {textSize(button, button->text()), room.size()};
}

// The title's rectangle is as wide as its text; it must end inside the box.
Fit groupBoxFit(const QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return {QSize(title.right() + 1, title.height()), box->size()};
}

Fit tabFit(const QTabBar *bar, int index)
{
    QStyleOptionTab option;
    option.initFrom(bar);
    option.shape = bar->shape();
    option.text = bar->tabText(index);
    option.rect = bar->tabRect(index);
    option.documentMode = bar->documentMode();
    const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
    return {textSize(bar, option.text), room.size()};
}

QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    return {};
}

Fit fitOf(const QWidget *widget, int tab)
{
    if (const auto *bar = qobject_cast<const QTabBar *>(widget))
        return tabFit(bar, tab);
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return labelFit(label);
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return buttonFit(button);
    return groupBoxFit(qobject_cast<const QGroupBox *>(widget));
}

// The form a widget belongs to: the nearest of the three around it.
QString formOf(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const ulvVideoModeInputDlg *>(widget) || qobject_cast<const ulvVideoMode *>(widget)
            || qobject_cast<const ulvMavrin *>(widget))
            return QString::fromLatin1(widget->metaObject()->className());
    }
    return {};
}

} // namespace

class FormTextFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void textFitsItsRoom_data();
    void textFitsItsRoom();

private:
    std::unique_ptr<ulvMavrin> mainDialog;
    // The panel's input dialog is a window of its own, outside the main dialog.
    QWidget *inputDialog = nullptr;
};

void FormTextFitTest::initTestCase()
{
    useDialogFont();
    mainDialog = std::make_unique<ulvMavrin>();
    mainDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainDialog.get()));
    auto *panel = mainDialog->findChild<ulvVideoMode *>();
    QVERIFY(panel);
    inputDialog = panel->inputDialog;
    inputDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(inputDialog));
}

void FormTextFitTest::textFitsItsRoom_data()
{
    QTest::addColumn<QWidget *>("widget");
    QTest::addColumn<int>("tab");

    const auto widgets = mainDialog->findChildren<QWidget *>() + inputDialog->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QByteArray where = (formOf(widget) + QLatin1Char('/') + widget->objectName()).toUtf8();
        if (const auto *bar = qobject_cast<QTabBar *>(widget)) {
            for (int tab = 0; tab < bar->count(); ++tab)
                QTest::addRow("%s tab %d", where.constData(), tab) << widget << tab;
        } else if (!textOf(widget).isEmpty()) {
            QTest::addRow("%s", where.constData()) << widget << -1;
        }
    }
}

void FormTextFitTest::textFitsItsRoom()
{
    QFETCH(QWidget *, widget);
    QFETCH(int, tab);

    const Fit fit = fitOf(widget, tab);
    const QString what = QStringLiteral("%1 (%2, %3 pt) needs %4x%5, has %6x%7")
                             .arg(tab < 0 ? textOf(widget) : qobject_cast<QTabBar *>(widget)->tabText(tab),
                                  QFontInfo(widget->font()).family(), QString::number(widget->font().pointSizeF()))
                             .arg(fit.needed.width())
                             .arg(fit.needed.height())
                             .arg(fit.room.width())
                             .arg(fit.room.height());
    QVERIFY2(fit.needed.width() <= fit.room.width(), qPrintable(what));
    QVERIFY2(fit.needed.height() <= fit.room.height(), qPrintable(what));
}

QTEST_MAIN(FormTextFitTest)
#include "FormTextFitTest.moc"
