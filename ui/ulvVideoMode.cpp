/* SPDX-License-Identifier: MIT */
#include "ulvVideoMode.h"

#include "OverrideText.h"
#include "ui_ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QTreeWidgetItem>

#include <utility>

namespace {

/* The tree holds the manager's ISO 8859-1 texts, so they go back as such. */
OverrideMode readOverrideText(const QString &text)
{
    return parseOverrideText(text.toLatin1().toStdString());
}

} // namespace

ulvVideoMode::ulvVideoMode(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::ulvVideoModeClass>())
{
    ui->setupUi(this);

    /* A top-level window of its own, kept for the whole run. */
    inputDialog = new ulvVideoModeInputDlg();

    /* The buttons act when they come up, wherever the pointer is then. */
    connect(ui->pushButtonAdd, &QPushButton::released, this, &ulvVideoMode::addButtonPressed);
    connect(ui->pushButtonRemove, &QPushButton::released, this, &ulvVideoMode::removeButtonPressed);
    connect(ui->pushButtonApply, &QPushButton::released, this, &ulvVideoMode::applyButtonPressed);
}

ulvVideoMode::~ulvVideoMode()
{
    /* The panel lives until the program ends, so the dialog goes with it. */
    delete inputDialog;
    clearDisplays();
}

void ulvVideoMode::clearDisplays()
{
    /* Items not yet handed to the tree are still the panel's own. */
    for (QTreeWidgetItem *item : std::as_const(displayItems)) {
        if (item->treeWidget() == nullptr)
            delete item;
    }
    displayItems.clear();
    ui->treeWidget->clear();
}

void ulvVideoMode::addDisplay(std::string name, std::string monitor)
{
    auto *item = new QTreeWidgetItem();
    item->setText(0, QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    if (!monitor.empty())
        item->setToolTip(0, QString::fromLatin1(monitor.data(), static_cast<int>(monitor.size())));
    displayItems.append(item);
}

void ulvVideoMode::addMode(int displayIndex, std::string text, std::string timing)
{
    if (displayIndex < 0 || displayIndex >= displayItems.size())
        return;
    auto *item = new QTreeWidgetItem(displayItems.at(displayIndex));
    item->setText(0, QString::fromLatin1(text.data(), static_cast<int>(text.size())));
    if (!timing.empty())
        item->setToolTip(0, QString::fromLatin1(timing.data(), static_cast<int>(timing.size())));
}

void ulvVideoMode::showAll()
{
    ui->treeWidget->addTopLevelItems(displayItems);
    for (QTreeWidgetItem *item : std::as_const(displayItems)) {
        if (item->treeWidget() != nullptr)
            item->setExpanded(true);
    }
}

void ulvVideoMode::addButtonPressed()
{
    if (inputDialog == nullptr)
        return;
    inputDialog->showOnBasicTiming();
}

/* The receiver of removeMode and applyMode rebuilds the tree before the
 * emission returns, deleting the selected item: take everything from the
 * item first and touch nothing of the tree afterwards. */

void ulvVideoMode::removeButtonPressed()
{
    const QTreeWidgetItem *item = selectedOverride();
    if (item == nullptr)
        return;
    const OverrideMode mode = readOverrideText(item->text(0));
    emit removeMode(mode.width, mode.height, mode.refreshRate);
}

void ulvVideoMode::applyButtonPressed()
{
    const QTreeWidgetItem *item = selectedOverride();
    if (item == nullptr)
        return;
    const OverrideMode mode = readOverrideText(item->text(0));
    const QString display = item->parent()->text(0);
    emit applyMode(display, mode.width, mode.height, mode.refreshRate);
}

/* The selected item when it is an override, else none. Selection decides,
 * not the current item. */
const QTreeWidgetItem *ulvVideoMode::selectedOverride() const
{
    const QList<QTreeWidgetItem *> selected = ui->treeWidget->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const QTreeWidgetItem *item = selected.first();
    if (item->childCount() > 0 || item->parent() == nullptr)
        return nullptr;
    return item;
}
