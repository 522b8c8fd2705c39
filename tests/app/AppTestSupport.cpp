#include "AppTestSupport.h"

#include "FakeDisplayLibrary.h"
#include "ulvMavrin.h"
#include "ulvVideoMode.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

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

void addScreen(FakeDisplayLibrary &fake, int32_t adapterIndex, const std::string &adapterName,
               const std::string &deviceName, const std::string &monitorName, int32_t width, int32_t height,
               int32_t refreshRate)
{
    FakeAdapter &adapter = fake.addAdapter(adapterIndex, adapterName, deviceName);
    FakeDisplay &display = fake.addDisplay(adapter, adapterIndex, monitorName);
    display.modes = {fakeMode(width, height, float(refreshRate))};
}

void setCurrentTiming(FakeDisplayLibrary &fake, int32_t adapterIndex, int16_t hTotal, int16_t hDisplay,
                      int16_t hSyncStart, int16_t hSyncWidth, int16_t vTotal, int16_t vDisplay, int16_t vSyncStart,
                      int16_t vSyncWidth)
{
    FakeDisplay *display = fake.model.findDisplay(adapterIndex, adapterIndex);
    if (!display)
        return;
    DetailedTimingRecord &timing = display->currentTiming.detailedTiming;
    timing.size = kDetailedTimingSize;
    timing.hTotal = hTotal;
    timing.hDisplay = hDisplay;
    timing.hSyncStart = hSyncStart;
    timing.hSyncWidth = hSyncWidth;
    timing.vTotal = vTotal;
    timing.vDisplay = vDisplay;
    timing.vSyncStart = vSyncStart;
    timing.vSyncWidth = vSyncWidth;
}

void clickWidget(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

void pressAndDragOff(QWidget *button)
{
    const QPointF inside = QRectF(button->rect()).center();
    const QPointF outside(button->width() + 40, button->height() + 40);
    QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent drag(QEvent::MouseMove, outside, button->mapToGlobal(outside.toPoint()), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &drag);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, button->mapToGlobal(outside.toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}
