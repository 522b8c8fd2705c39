/* SPDX-License-Identifier: MIT */
/*
 * The video mode panel: its form, how the report fills its tree, and how
 * Remove and Apply read the selected override back and send it on.
 */
#include "InputDialogForm.h"
#include "OverrideTiming.h"
#include "VideoTimingMetaType.h"
#include "VrelRecords.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

/* One display as the report hands it over: its name and its override texts. */
struct DisplayRows {
    // The panel reads these bytes as Latin-1, so a test may put in any byte value, not just ASCII.
    std::string name;
    // Each text becomes one child item, in this order; an empty vector gives a display without
    // children.
    std::vector<std::string> overrides;
};

/* Fills the panel in the report's order of calls. */
void fillPanel(ulvVideoMode &panel, const std::vector<DisplayRows> &displays)
{
    // Drops what an earlier fill left, so that a second fill replaces the tree instead of adding
    // to it.
    panel.clearDisplays();
    // The loop index doubles as the display index for addMode(). addDisplay() has to run first in
    // each pass, because addMode() ignores an index that has no display yet.
    for (std::size_t i = 0; i < displays.size(); ++i) {
        panel.addDisplay(displays[i].name);
        for (const std::string &text : displays[i].overrides)
            panel.addMode(static_cast<int>(i), text);
    }
    // The tree stays as it was until this call; the calls above only collect items in the panel.
    panel.showAll();
}

// Collects column 0 of the direct children in tree order, so that a single comparison checks
// number, order and text of the overrides. The item must not be null.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Delivers one mouse event synchronously, so its effects can be checked as soon as the call
// returns. button is the one that caused the event, buttons are those held after it: a press
// passes LeftButton for both, a move NoButton and LeftButton, a release LeftButton and NoButton.
// QAbstractButton ignores a move that does not report the left button as held.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The event carries the position in widget and in global coordinates. pos may lie outside the
    // widget, which is how a drag off a button is played.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Drives a real panel through its public calls, its named child widgets and its signals, with
// QSignalSpy recording what the panel sends on. Tests that need a tree fill it first, then select
// an item, then attach the spies and press the buttons.
class VideoModePanelTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() by name around each test function and each data row, so
    // no row sees a tree, a selection or a connection left by another.
    void init();
    void cleanup();

    void formHoldsTheTreeAndThreeButtons();
    void signalsComeFirstInTheMetaObject();

    // Qt Test pairs a slot ending in _data with the slot of the same name without that ending, so
    // the two names must be changed together.
    void overrideTextIsReadBack_data();
    void overrideTextIsReadBack();
    void namesAreReadAsLatin1();
    void commandsIgnoreAnythingButASelectedOverride_data();
    void commandsIgnoreAnythingButASelectedOverride();
    void buttonsActWhenTheyComeUp_data();
    void buttonsActWhenTheyComeUp();
    void receiverMayRebuildTheTreeDuringTheEmission();

    void treeShowsDisplaysWithTheirOverrides();
    void overridesShowTheirTimingAsToolTip();
    void toolTipShowsTheRefreshRateTheClockGives_data();
    void toolTipShowsTheRefreshRateTheClockGives();
    void addModeOutOfRangeAddsNothing();
    void rebuildLeavesNothingSelected();
    void emptyReportLeavesTheTreeEmpty();
    void unshownDisplaysAreDiscarded();

    void addOpensTheInputDialogOnBasicTiming();

private:
    // Finds the widget by its object name on each call, so the tests depend on the names that
    // formHoldsTheTreeAndThreeButtons() checks.
    QTreeWidget *tree() const { return panel->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }
    QPushButton *button(const QString &name) const { return panel->findChild<QPushButton *>(name); }
    /* Fills one display DISPLAY2 with the given override and selects it. */
    void selectOverride(const std::string &text);

    // Lives from init() to cleanup(). Item pointers taken from its tree are good only until the
    // next fill, which replaces the items.
    std::unique_ptr<ulvVideoMode> panel;
};

void VideoModePanelTest::init()
{
    panel = std::make_unique<ulvVideoMode>();
    panel->show();
    // The tests send mouse events, so the window must be up first. When this check fails, Qt Test
    // does not run the test function.
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
}

void VideoModePanelTest::cleanup()
{
    // Destroys the panel while the application object still exists, together with its connections
    // and any items it has collected but not shown.
    panel.reset();
}

void VideoModePanelTest::selectOverride(const std::string &text)
{
    fillPanel(*panel, {{"DISPLAY2", {text}}});
    // With single selection, setCurrentItem() also selects the item, and the selection is what
    // Remove and Apply go by.
    tree()->setCurrentItem(tree()->topLevelItem(0)->child(0));
}

void VideoModePanelTest::formHoldsTheTreeAndThreeButtons()
{
    QCOMPARE(panel->objectName(), QStringLiteral("ulvVideoModeClass"));
    // Equal minimum and maximum sizes keep the panel from being resized.
    QCOMPARE(panel->minimumSize(), QSize(416, 246));
    QCOMPARE(panel->maximumSize(), QSize(416, 246));

    // Only direct children are listed, which leaves out the tree's own header, viewport and scroll
    // bars. The comparison below depends on the order too, normally the order in which the form
    // creates the widgets.
    const QList<QWidget *> children = panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QStringList names;
    for (const QWidget *child : children)
        names << child->objectName();
    QCOMPARE(names, (QStringList{"pushButtonAdd", "pushButtonRemove", "pushButtonApply", "treeWidget"}));

    QCOMPARE(button("pushButtonAdd")->text(), QStringLiteral("Add"));
    QCOMPARE(button("pushButtonRemove")->text(), QStringLiteral("Remove"));
    QCOMPARE(button("pushButtonApply")->text(), QStringLiteral("Apply"));
    QCOMPARE(tree()->columnCount(), 1);
    QCOMPARE(tree()->headerItem()->text(0), QStringLiteral("Video Modes"));
    QCOMPARE(tree()->selectionMode(), QAbstractItemView::SingleSelection);

    /* The input dialog is a hidden window of its own. */
    QVERIFY(panel->inputDialog != nullptr);
    // Without a parent the dialog does not show up in the child list above, and Qt's deletion of
    // children does not cover it.
    QVERIFY(panel->inputDialog->parent() == nullptr);
    QVERIFY(panel->inputDialog->isHidden());
}

void VideoModePanelTest::signalsComeFirstInTheMetaObject()
{
    // methodOffset() skips what the panel inherits from QWidget and QObject. moc lists signals
    // ahead of slots, each group in order of declaration, so adding, renaming or moving one of
    // them in the class changes this list.
    const QMetaObject *meta = panel->metaObject();
    QStringList own;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        own << QString::fromLatin1(meta->method(i).methodSignature());
    // The signatures are normalised: blanks are dropped and a const QString & parameter appears as
    // QString.
    QCOMPARE(own,
             (QStringList{"removeMode(int,int,int)", "applyMode(QString,int,int,int)", "addButtonPressed()",
                          "removeButtonPressed()", "applyButtonPressed()"}));
}

void VideoModePanelTest::overrideTextIsReadBack_data()
{
    // Each row holds an override text and the three numbers both signals must carry for it. A part
    // that cannot be read as a number counts as 0; it does not keep the signal from being sent.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("refreshRate");

    QTest::newRow("full text") << "1920x1080@60 Hz" << 1920 << 1080 << 60;
    // The minus sign is part of the number, so -1 is passed on as a width.
    QTest::newRow("negative width") << "-1x600@75 Hz" << -1 << 600 << 75;
    QTest::newRow("no unit") << "1920x1080@60" << 1920 << 1080 << 60;
    QTest::newRow("no refresh rate") << "1920x1080" << 1920 << 1080 << 0;
    QTest::newRow("width only") << "1920" << 1920 << 0 << 0;
    QTest::newRow("no height") << "1920x@60 Hz" << 1920 << 0 << 60;
    QTest::newRow("separators only") << "x@ Hz" << 0 << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0 << 0;
    // The unit must be set off by a blank. "60 Hz" and a bare "60" both give 60, but "60Hz" is not
    // a number and gives 0.
    QTest::newRow("unit without blank") << "1920x1080@60Hz" << 1920 << 1080 << 0;
    QTest::newRow("words") << "widexhigh@fast Hz" << 0 << 0 << 0;
    // Without a lower-case x the part before the @ stays in one piece, and "1920X1080" is no
    // number. Width and height both become 0, while the rate is still read.
    QTest::newRow("upper-case X is no separator") << "1920X1080@60 Hz" << 0 << 0 << 60;
    // The first two parts between the x signs and the first part after an @ count; the 32 and the
    // "2 Hz" are passed over.
    QTest::newRow("more sections than three") << "1920x1080x32@60@2 Hz" << 1920 << 1080 << 60;
    // The largest and the smallest int still come through unchanged.
    QTest::newRow("32-bit limits") << "2147483647x-2147483648@1 Hz" << INT_MAX << INT_MIN << 1;
    // One step past either limit gives 0 instead of wrapping round. The rate is 4294967296 + 60,
    // so cutting it to 32 bits would yield 60 and fail the row.
    QTest::newRow("beyond 32 bits") << "2147483648x-2147483649@4294967356 Hz" << 0 << 0 << 0;
    // An unreadable width does not affect the other two numbers.
    QTest::newRow("far beyond 32 bits") << "99999999999999999999x1080@60 Hz" << 0 << 1080 << 60;
    // The x of 0x780 acts as a separator. The parts are 0, 780 and 1080, so the width is 0, the
    // height 780, and 1080 is surplus.
    QTest::newRow("hexadecimal") << "0x780x1080@60 Hz" << 0 << 780 << 60;
}

void VideoModePanelTest::overrideTextIsReadBack()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, refreshRate);

    // toStdString() writes UTF-8. The rows are plain ASCII, so the panel's Latin-1 reading yields
    // the same characters.
    selectOverride(text.toStdString());
    QSignalSpy removeSpy(panel.get(), &ulvVideoMode::removeMode);
    QSignalSpy applySpy(panel.get(), &ulvVideoMode::applyMode);

    // Remove only sends its signal and leaves the tree alone. No receiver rebuilds it here, so the
    // Apply click that follows finds the same override selected.
    QTest::mouseClick(button("pushButtonRemove"), Qt::LeftButton);
    QTest::mouseClick(button("pushButtonApply"), Qt::LeftButton);

    QCOMPARE(removeSpy.count(), 1);
    // removeMode carries no display name; applyMode puts the text of the parent item first.
    QCOMPARE(removeSpy.at(0), (QVariantList{width, height, refreshRate}));
    QCOMPARE(applySpy.count(), 1);
    QCOMPARE(applySpy.at(0), (QVariantList{QStringLiteral("DISPLAY2"), width, height, refreshRate}));
}

void VideoModePanelTest::namesAreReadAsLatin1()
{
    // In Latin-1 the bytes C4, FF and B5 are the characters U+00C4, U+00FF and U+00B5. Read as
    // UTF-8 they would be invalid sequences and the comparisons would fail.
    fillPanel(*panel, {{"DISPL\xC4Y\xFF", {"640x480@60 Hz \xB5"}}});
    QTreeWidgetItem *display = tree()->topLevelItem(0);
    QCOMPARE(display->text(0), QStringLiteral("DISPL\u00C4Y\u00FF"));
    QCOMPARE(display->child(0)->text(0), QStringLiteral("640x480@60 Hz \u00B5"));

    tree()->setCurrentItem(display->child(0));
    QSignalSpy applySpy(panel.get(), &ulvVideoMode::applyMode);
    QTest::mouseClick(button("pushButtonApply"), Qt::LeftButton);
    QCOMPARE(applySpy.count(), 1);
    // The extra character after the unit does not spoil the rate, which is still 60.
    QCOMPARE(applySpy.at(0), (QVariantList{QStringLiteral("DISPL\u00C4Y\u00FF"), 640, 480, 60}));
}

void VideoModePanelTest::commandsIgnoreAnythingButASelectedOverride_data()
{
    // The strings are keys that the test compares literally. A key it does not know would select
    // nothing and then fail the check on the number of selected items.
    QTest::addColumn<QString>("selection");
    QTest::newRow("nothing selected") << "none";
    QTest::newRow("display with overrides") << "display with overrides";
    QTest::newRow("display without overrides") << "display without overrides";
    QTest::newRow("override current but not selected") << "current only";
}

void VideoModePanelTest::commandsIgnoreAnythingButASelectedOverride()
{
    QFETCH(QString, selection);

    // One display with children and one without, so that both kinds of top-level item are tried.
    fillPanel(*panel, {{"DISPLAY1", {"1920x1080@60 Hz", "1280x1024@75 Hz"}}, {"DISPLAY2", {}}});
    QTreeWidgetItem *withOverrides = tree()->topLevelItem(0);
    // Plain setCurrentItem() selects as well. NoUpdate in the last branch moves the current item
    // alone, which gives an override that is current but not selected.
    if (selection == QLatin1String("display with overrides"))
        tree()->setCurrentItem(withOverrides);
    else if (selection == QLatin1String("display without overrides"))
        tree()->setCurrentItem(tree()->topLevelItem(1));
    else if (selection == QLatin1String("current only"))
        tree()->setCurrentItem(withOverrides->child(1), 0, QItemSelectionModel::NoUpdate);
    // Checks the setup before the clicks; otherwise a selection that went wrong could pass for a
    // command correctly ignored.
    QCOMPARE(tree()->selectedItems().count(),
             selection == QLatin1String("none") || selection == QLatin1String("current only") ? 0 : 1);

    QSignalSpy removeSpy(panel.get(), &ulvVideoMode::removeMode);
    QSignalSpy applySpy(panel.get(), &ulvVideoMode::applyMode);
    QTest::mouseClick(button("pushButtonRemove"), Qt::LeftButton);
    QTest::mouseClick(button("pushButtonApply"), Qt::LeftButton);
    QCOMPARE(removeSpy.count(), 0);
    QCOMPARE(applySpy.count(), 0);
}

void VideoModePanelTest::buttonsActWhenTheyComeUp_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("gesture");
    // Two buttons with three gestures each give six rows, for instance "pushButtonRemove, drag
    // off".
    for (const char *name : {"pushButtonRemove", "pushButtonApply"}) {
        for (const char *gesture : {"release over it", "drag off", "escape while held"})
            QTest::addRow("%s, %s", name, gesture) << QString::fromLatin1(name) << QString::fromLatin1(gesture);
    }
}

void VideoModePanelTest::buttonsActWhenTheyComeUp()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, gesture);

    selectOverride("1920x1080@60 Hz");
    QSignalSpy removeSpy(panel.get(), &ulvVideoMode::removeMode);
    QSignalSpy applySpy(panel.get(), &ulvVideoMode::applyMode);
    // Counts both signals together at the time of the call, so a signal sent by the wrong button
    // shows up as well.
    const auto emitted = [&] { return removeSpy.count() + applySpy.count(); };

    QPushButton *target = button(buttonName);
    const QPoint inside = target->rect().center();
    // 40 pixels past the right and bottom edges, so the point lies outside the button.
    const QPoint outside(target->width() + 40, target->height() + 40);

    // Pressing must send nothing yet; the action belongs to the moment the button comes up.
    sendMouse(target, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(target->isDown());
    QCOMPARE(emitted(), 0);

    if (gesture == QLatin1String("release over it")) {
        sendMouse(target, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    } else if (gesture == QLatin1String("drag off")) {
        // Leaving the button with the mouse held raises it, and QAbstractButton then emits
        // released() without clicked(). The signal is due here, and the mouse release that follows
        // must not send a second one.
        sendMouse(target, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(emitted(), 1);
        sendMouse(target, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
    } else {
        // Escape raises a held button in the same way. The mouse is then released over the button,
        // which would count as a click if it were still down.
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(emitted(), 1);
        sendMouse(target, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    }

    QVERIFY(!target->isDown());
    // Each gesture ends with exactly one signal, and it comes from the button under test.
    QCOMPARE(removeSpy.count(), buttonName == QLatin1String("pushButtonRemove") ? 1 : 0);
    QCOMPARE(applySpy.count(), buttonName == QLatin1String("pushButtonApply") ? 1 : 0);
}

void VideoModePanelTest::receiverMayRebuildTheTreeDuringTheEmission()
{
    /* The main dialog's slots refill the panel inside the emission, which
     * deletes the selected item; the panel must not touch it afterwards
     * (a sanitizer build turns any such access into a failure). */
    const std::vector<DisplayRows> displays{{"DISPLAY1", {"800x600@56 Hz"}}, {"DISPLAY2", {"1920x1080@60 Hz"}}};
    // The lambda refers to displays, a local of this function. The connections made with it go
    // when cleanup() destroys the panel.
    const auto rebuild = [&] { fillPanel(*panel, displays); };
    // Direct connections run in the order they were made. The rebuild deletes the selected item
    // first, and the spies attached afterwards still have to receive the right arguments, so these
    // must not depend on the item.
    connect(panel.get(), &ulvVideoMode::removeMode, this, rebuild);
    connect(panel.get(), &ulvVideoMode::applyMode, this, rebuild);
    QSignalSpy removeSpy(panel.get(), &ulvVideoMode::removeMode);
    QSignalSpy applySpy(panel.get(), &ulvVideoMode::applyMode);

    rebuild();
    tree()->setCurrentItem(tree()->topLevelItem(1)->child(0));
    QTest::mouseClick(button("pushButtonApply"), Qt::LeftButton);
    QCOMPARE(applySpy.count(), 1);
    QCOMPARE(applySpy.at(0), (QVariantList{QStringLiteral("DISPLAY2"), 1920, 1080, 60}));

    // The item is looked up afresh, because the rebuild during the Apply click replaced all items
    // and cleared the selection.
    tree()->setCurrentItem(tree()->topLevelItem(0)->child(0));
    QTest::mouseClick(button("pushButtonRemove"), Qt::LeftButton);
    QCOMPARE(removeSpy.count(), 1);
    QCOMPARE(removeSpy.at(0), (QVariantList{800, 600, 56}));

    QCOMPARE(tree()->topLevelItemCount(), 2);
    QVERIFY(tree()->selectedItems().isEmpty());
}

void VideoModePanelTest::treeShowsDisplaysWithTheirOverrides()
{
    fillPanel(*panel,
              {{"DISPLAY1", {"1920x1080@60 Hz", "1280x1024@75 Hz", "640x480@60 Hz"}},
               {"DISPLAY2", {}},
               {"DISPLAY3", {"1600x1200@60 Hz"}}});

    QCOMPARE(tree()->topLevelItemCount(), 3);
    const QTreeWidgetItem *first = tree()->topLevelItem(0);
    const QTreeWidgetItem *second = tree()->topLevelItem(1);
    const QTreeWidgetItem *third = tree()->topLevelItem(2);
    QCOMPARE(first->text(0), QStringLiteral("DISPLAY1"));
    QCOMPARE(second->text(0), QStringLiteral("DISPLAY2"));
    QCOMPARE(third->text(0), QStringLiteral("DISPLAY3"));

    QCOMPARE(childTexts(first), (QStringList{"1920x1080@60 Hz", "1280x1024@75 Hz", "640x480@60 Hz"}));
    QCOMPARE(childTexts(third), QStringList{"1600x1200@60 Hz"});
    QVERIFY(first->isExpanded());
    QVERIFY(third->isExpanded());

    /* A childless display shows no expand mark. */
    QCOMPARE(second->childCount(), 0);
    QCOMPARE(second->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

    /* Overrides are plain, selectable, not editable leaves. */
    const QTreeWidgetItem *mode = first->child(0);
    QCOMPARE(mode->childCount(), 0);
    QVERIFY(mode->flags() & Qt::ItemIsSelectable);
    QVERIFY(mode->flags() & Qt::ItemIsEnabled);
    QVERIFY(!(mode->flags() & Qt::ItemIsEditable));
}

void VideoModePanelTest::overridesShowTheirTimingAsToolTip()
{
    // The line breaks and the double blank must come back unchanged in the tooltip.
    const std::string timing = "Standard: DMT\nHTotal: 1312\nPixel clock: 78.75 MHz  Progressive";
    panel->clearDisplays();
    panel->addDisplay("DISPLAY1");
    // Called directly because fillPanel() passes no timing text. Where the third argument is left
    // out, the override gets no tooltip.
    panel->addMode(0, "1024x768@75 Hz", timing);
    panel->addMode(0, "800x600@60 Hz");
    panel->showAll();

    const QTreeWidgetItem *display = tree()->topLevelItem(0);
    QCOMPARE(display->toolTip(0), QString());
    QCOMPARE(childTexts(display), (QStringList{"1024x768@75 Hz", "800x600@60 Hz"}));
    QCOMPARE(display->child(0)->toolTip(0), QString::fromStdString(timing));
    QCOMPARE(display->child(1)->toolTip(0), QString());
    // The tip adds nothing to the tree: an override is still a leaf.
    QCOMPARE(display->child(0)->childCount(), 0);
    QCOMPARE(tree()->columnCount(), 1);
}

void VideoModePanelTest::toolTipShowsTheRefreshRateTheClockGives_data()
{
    QTest::addColumn<VideoTiming>("timing");
    // The last tooltip line expected: the pixel clock divided by hTotal times vTotal. For the
    // first row, 522610000 / (3920 * 2222) is about 59.99949, shown as 59.9995.
    QTest::addColumn<QString>("rate");
    // Only the totals, the displayed sizes and the clock matter to the rate. The sync pulse is a
    // filler that has to fit the blanking: it ends 40 pixels and 8 lines after the picture, and
    // the tightest rows leave 80 pixels and 32 lines.
    const auto timing = [](int16_t hTotal, int16_t hDisplay, int16_t vTotal, int16_t vDisplay, uint32_t clockKHz) {
        VideoTiming t;
        t.hTotal = hTotal;
        t.hDisplay = hDisplay;
        t.hSyncStart = int16_t(hDisplay + 8);
        t.hSyncWidth = 32;
        t.vTotal = vTotal;
        t.vDisplay = vDisplay;
        t.vSyncStart = int16_t(vDisplay + 3);
        t.vSyncWidth = 5;
        t.pixelClock = clockKHz;
        return t;
    };
    // Named 60 Hz, run at what the clock in 10 kHz steps gives.
    QTest::newRow("4K reduced blanking v2") << timing(3920, 3840, 2222, 2160, 522610) << "Refresh rate: 59.9995 Hz";
    // 148500000 / (2200 * 1125) is exactly 60, so no decimals are shown.
    QTest::newRow("whole rate") << timing(2200, 1920, 1125, 1080, 148500) << "Refresh rate: 60 Hz";
    // 78750000 / (1312 * 800) is about 75.02858, rounded to 75.0286.
    QTest::newRow("DMT 1024x768 at 75") << timing(1312, 1024, 800, 768, 78750) << "Refresh rate: 75.0286 Hz";
}

/* The tooltip is the record's text as the dialog hands it over. */
void VideoModePanelTest::toolTipShowsTheRefreshRateTheClockGives()
{
    QFETCH(VideoTiming, timing);
    QFETCH(QString, rate);
    ModeTimingRecord record;
    QVERIFY(buildDetailedOverride(timingOf(timing), record));
    panel->clearDisplays();
    panel->addDisplay("DISPLAY1");
    // The mode text is the same in each row and has no part in the result; the tooltip comes from
    // the third argument alone.
    panel->addMode(0, "1920x1080@60 Hz", overrideTimingText(record));
    panel->showAll();
    const QStringList lines = tree()->topLevelItem(0)->child(0)->toolTip(0).split(QLatin1Char('\n'));
    // The rate must be the last of five lines, so a line added to the timing text affects this
    // check and the next.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.last(), rate);
}

void VideoModePanelTest::addModeOutOfRangeAddsNothing()
{
    panel->clearDisplays();
    // No display has been added since clearDisplays(), so even index 0 is out of range here.
    panel->addMode(0, "1920x1080@60 Hz");
    panel->addDisplay("DISPLAY1");
    panel->addDisplay("DISPLAY2");
    // With two displays the valid indexes are 0 and 1. 2 is the first one past the end, and the
    // int limits would expose index arithmetic that overflows.
    for (int index : {-1, 2, 3, INT_MAX, INT_MIN})
        panel->addMode(index, "1920x1080@60 Hz");
    // A valid index still works after the refused ones.
    panel->addMode(1, "800x600@60 Hz");
    panel->showAll();

    QCOMPARE(tree()->topLevelItemCount(), 2);
    // The early call for index 0 was dropped, not kept for the display that took that index later.
    QCOMPARE(tree()->topLevelItem(0)->childCount(), 0);
    QCOMPARE(childTexts(tree()->topLevelItem(1)), QStringList{"800x600@60 Hz"});
}

void VideoModePanelTest::rebuildLeavesNothingSelected()
{
    const std::vector<DisplayRows> displays{{"DISPLAY1", {"1920x1080@60 Hz"}}};
    fillPanel(*panel, displays);
    tree()->setCurrentItem(tree()->topLevelItem(0)->child(0));
    QCOMPARE(tree()->selectedItems().count(), 1);

    fillPanel(*panel, displays);
    // The texts are the same but the items are new, and the selection is not carried over by name.
    QVERIFY(tree()->selectedItems().isEmpty());
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QVERIFY(tree()->topLevelItem(0)->isExpanded());
}

void VideoModePanelTest::emptyReportLeavesTheTreeEmpty()
{
    fillPanel(*panel, {{"DISPLAY1", {"1920x1080@60 Hz"}}});
    fillPanel(*panel, {});
    QCOMPARE(tree()->topLevelItemCount(), 0);
}

void VideoModePanelTest::unshownDisplaysAreDiscarded()
{
    /* Items collected but never shown are the panel's to delete (a leak
     * checker reports them otherwise); the next report starts afresh. */
    panel->clearDisplays();
    panel->addDisplay("DISPLAY1");
    panel->addMode(0, "1920x1080@60 Hz");
    // Collecting alone does not touch the tree.
    QCOMPARE(tree()->topLevelItemCount(), 0);

    panel->clearDisplays();
    panel->addDisplay("DISPLAY2");
    panel->showAll();
    QCOMPARE(tree()->topLevelItemCount(), 1);
    // DISPLAY1 and its override are gone, not merged into the new report.
    QCOMPARE(tree()->topLevelItem(0)->text(0), QStringLiteral("DISPLAY2"));

    // Still pending when cleanup() destroys the panel, so the destructor also has an unshown item
    // to delete.
    panel->addDisplay("DISPLAY3");
}

void VideoModePanelTest::addOpensTheInputDialogOnBasicTiming()
{
    // Kept for comparison: a second click on Add must reuse this dialog, not create another.
    ulvVideoModeInputDlg *dialog = panel->inputDialog;
    const InputDialogForm form(dialog);
    QPushButton *add = button("pushButtonAdd");

    /* Add works whatever is selected, also with nothing. */
    QVERIFY(tree()->selectedItems().isEmpty());
    QTest::mouseClick(add, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    // A dialog that is not modal leaves the panel usable while it is open.
    QVERIFY(!dialog->isModal());
    QCOMPARE(form.tabVideoMode->currentWidget(), form.tabBasic);

    /* Already open: the same dialog stays open and goes back to Basic Timing. */
    form.tabVideoMode->setCurrentWidget(form.tabDetailed);
    QTest::mouseClick(add, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(panel->inputDialog, dialog);
    QCOMPARE(form.tabVideoMode->currentWidget(), form.tabBasic);

    /* Add acts on released() too: dragging off still opens the dialog. */
    dialog->hide();
    sendMouse(add, QEvent::MouseButtonPress, add->rect().center(), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(dialog->isHidden());
    // The point lies 30 pixels to the left of and above the button's corner, so this move raises
    // the button.
    sendMouse(add, QEvent::MouseMove, QPoint(-30, -30), Qt::NoButton, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    // Ends the press, so that the button is not left waiting for its release.
    sendMouse(add, QEvent::MouseButtonRelease, QPoint(-30, -30), Qt::LeftButton, Qt::NoButton);
}

// Supplies main() with an application object and runs the private slots. The include below brings
// in the moc output, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(VideoModePanelTest)
#include "VideoModePanelTest.moc"
