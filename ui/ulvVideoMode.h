/* SPDX-License-Identifier: MIT */
/*
 * The page of the "Video Mode" tab: a tree with one item per display and
 * its mode timing overrides as children, and the Add, Remove and Apply
 * buttons. The report fills the tree; Remove and Apply read the selected
 * override back from its text and send it on as a signal. The panel does
 * no display work and holds no display data beyond its tree.
 */
#ifndef DRELLIK_ULVVIDEOMODE_H
#define DRELLIK_ULVVIDEOMODE_H

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class QTreeWidgetItem;
class ulvVideoModeInputDlg;

namespace Ui {
class ulvVideoModeClass;
}

class ulvVideoMode : public QWidget {
    Q_OBJECT

public:
    explicit ulvVideoMode(QWidget *parent = nullptr);
    ~ulvVideoMode() override;

    /* The one input dialog, a window of its own, created by the
     * constructor; the owner connects its signals. */
    ulvVideoModeInputDlg *inputDialog = nullptr;

    /* Filling the tree: clearDisplays, then addDisplay for each display
     * followed by addMode for each of its overrides, then showAll once.
     * Texts are ISO 8859-1; a display's position is its position in the
     * display manager's list. An override's tool tip shows the full
     * timing the driver holds for it, a display's the monitor's, when
     * given. */
    void clearDisplays();
    void addDisplay(std::string name, std::string monitor = std::string());
    void addMode(int displayIndex, std::string text, std::string timing = std::string());
    void showAll();

signals:
    void removeMode(int nHres, int nVres, int nFreq);
    void applyMode(QString qstrDisplay, int nHres, int nVres, int nFreq);

public slots:
    void addButtonPressed();
    void removeButtonPressed();
    void applyButtonPressed();

private:
    const QTreeWidgetItem *selectedOverride() const;

    const std::unique_ptr<Ui::ulvVideoModeClass> ui;
    /* The display items in display order. Until showAll they belong to no
     * tree and the panel owns them; afterwards the tree does. */
    QList<QTreeWidgetItem *> displayItems;
};

#endif
