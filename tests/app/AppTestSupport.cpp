/* SPDX-License-Identifier: MIT */
#include "AppTestSupport.h"

#include "ulvMavrin.h"
#include "ulvVideoMode.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

// The widget is looked up by its object name, so renaming it in the form breaks the lookup. The
// marker text then stands in for the report, and a comparison fails with a readable value instead
// of a null pointer.
QString reportOf(const ulvMavrin &dialog)
{
    const auto *text = dialog.findChild<QTextBrowser *>(QStringLiteral("textDisplay"));
    return text ? text->toPlainText() : QStringLiteral("<no textDisplay>");
}

QStringList treeOf(const ulvMavrin &dialog)
{
    const auto *panel = dialog.findChild<ulvVideoMode *>();
    const auto *tree = panel ? panel->findChild<QTreeWidget *>() : nullptr;
    if (!tree)
        return {QStringLiteral("<no tree>")};
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *display = tree->topLevelItem(i);
        lines << display->text(0) + (display->isExpanded() ? QString() : QStringLiteral(" (collapsed)"));
        for (int j = 0; j < display->childCount(); ++j)
            lines << QStringLiteral("  ") + display->child(j)->text(0);
    }
    return lines;
}

void clickWidget(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

void pressAndDragOff(QWidget *button)
{
    const QPointF inside = QRectF(button->rect()).center();
    // The point lies 40 pixels beyond the right and bottom edges: (140, 70) for a button of 100 by
    // 30.
    const QPointF outside(button->width() + 40, button->height() + 40);
    QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    // A move is caused by no button, yet the left one still counts as held; without that state the
    // button would see plain hovering, not a drag.
    QMouseEvent drag(QEvent::MouseMove, outside, button->mapToGlobal(outside.toPoint()), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &drag);
    // The release names the left button as the one that changed, and the state after it is empty.
    QMouseEvent release(QEvent::MouseButtonRelease, outside, button->mapToGlobal(outside.toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}
