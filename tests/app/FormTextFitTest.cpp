// SPDX-License-Identifier: MIT
/*
 * Every text of the three forms fits the room the form gives it, in the
 * face and size the program draws them with: labels, buttons, check boxes,
 * radio buttons, group box titles and tabs. A text that does not fit is
 * cut or elided on screen. Every text the forms set in bold is drawn
 * visibly bolder than the face's regular, also where the system lacks the
 * dialog face, which is then stood in for by a sans face.
 */
#include "DialogFont.h"
#include "DisplayMonitor.h"
#include "EdidBuilder.h"
#include "TestMonitors.h"
#include "TimingCalculator.h"
#include "ulvMavrin.h"
#include "ulvVideoMode.h"
#include "ulvVideoModeInputDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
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

// The form a widget belongs to: the nearest of the forms around it.
QString formOf(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const TimingCalculator *>(widget) || qobject_cast<const ulvVideoModeInputDlg *>(widget)
            || qobject_cast<const ulvVideoMode *>(widget) || qobject_cast<const ulvMavrin *>(widget))
            return QString::fromLatin1(widget->metaObject()->className());
    }
    return {};
}

// A bold face's strokes are well over a fifth heavier than its regular's;
// a face that only claims to be bold draws as dark as its regular.
const double kBoldInkRatio = 1.2;

// One text as the form draws it, and the font it is drawn in.
struct DrawnText {
    QString text;
    QFont font;
};

// A label's rich text is drawn in the font of its markup, here the same
// for every character; every other text in the widget's own font.
DrawnText drawnText(const QWidget *widget, int tab)
{
    if (const auto *bar = qobject_cast<const QTabBar *>(widget))
        return {bar->tabText(tab), bar->font()};
    const auto *label = qobject_cast<const QLabel *>(widget);
    if (!label || !Qt::mightBeRichText(label->text()))
        return {textOf(widget), widget->font()};
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setHtml(label->text());
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::NextCharacter);
    return {document.toPlainText(), cursor.charFormat().font()};
}

// How much ink the text takes, black on white, in pixels of full coverage,
// at the resolution the widget is drawn at.
double inkOf(const QString &text, const QFont &font, const QWidget *widget)
{
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(widget->logicalDpiY() / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const QFontMetrics metrics(font, &image);
    const int margin = metrics.height();
    image = image.copy(0, 0, metrics.horizontalAdvance(text) + 2 * margin, 3 * margin);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(margin, margin + metrics.ascent(), text);
    painter.end();

    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - qGray(line[x]);
    }
    return ink / 255;
}

// Every attribute set, as a widget's painter has them: a widget's font
// marks those it inherits as unset, and a painter on an image would take
// them from the application's font instead.
QFont withWeight(QFont font, QFont::Weight weight)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    font.setResolveMask(QFont::AllPropertiesResolved);
#else
    font.resolve(QFont::AllPropertiesResolved);
#endif
    font.setWeight(weight);
    return font;
}

// Empty when the text is drawn as the face draws its bold: visibly darker
// than its regular, and nearer the face's bold than its regular.
QString boldnessFault(const QWidget *widget, int tab)
{
    const DrawnText drawn = drawnText(widget, tab);
    const double ink = inkOf(drawn.text, withWeight(drawn.font, QFont::Weight(drawn.font.weight())), widget);
    const double regular = inkOf(drawn.text, withWeight(drawn.font, QFont::Normal), widget);
    const double bold = inkOf(drawn.text, withWeight(drawn.font, QFont::Bold), widget);
    if (ink >= kBoldInkRatio * regular && bold - ink < ink - regular)
        return {};
    return QStringLiteral("\"%1\" in %2 (%3 pt, weight %4) takes %5 px of ink; the face's regular %6, its bold %7")
        .arg(drawn.text, QFontInfo(drawn.font).family(), QString::number(drawn.font.pointSizeF()))
        .arg(drawn.font.weight())
        .arg(ink)
        .arg(regular)
        .arg(bold);
}

// The texts the forms set in bold, each with its widget and, for a tab bar,
// its tab.
QList<QPair<QWidget *, int>> boldTexts(const QList<QWidget *> &widgets)
{
    QList<QPair<QWidget *, int>> texts;
    for (QWidget *widget : widgets) {
        const auto *bar = qobject_cast<QTabBar *>(widget);
        const int tabs = bar ? bar->count() : textOf(widget).isEmpty() ? 0 : 1;
        for (int i = 0; i < tabs; ++i) {
            const int tab = bar ? i : -1;
            if (drawnText(widget, tab).font.weight() >= QFont::DemiBold)
                texts.append({widget, tab});
        }
    }
    return texts;
}

QByteArray rowName(const QWidget *widget, int tab)
{
    QString name = formOf(widget) + QLatin1Char('/') + widget->objectName();
    if (tab >= 0)
        name += QStringLiteral(" tab %1").arg(tab);
    return name.toUtf8();
}

} // namespace

class FormTextFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void textFitsItsRoom_data();
    void textFitsItsRoom();
    void boldTextIsDrawnBold_data();
    void boldTextIsDrawnBold();
    void withoutDialogFaceSansStandsIn();

private:
    QList<QWidget *> formWidgets() const;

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
    // The input dialog's companion, a window of its own that the dialog
    // owns, with the longest texts it shows: a timing the record cannot
    // hold, why, and the standard to try; a monitor it is outside of on
    // every count, and one not known.
    auto *calculator = inputDialog->findChild<TimingCalculator *>();
    QVERIFY(calculator);
    EdidRange narrow;
    narrow.minVerticalHz = 50;
    narrow.maxVerticalHz = 55;
    narrow.maxHorizontalKHz = 80;
    const std::vector<uint8_t> edid = EdidBuilder().range(narrow).bytes();
    calculator->setMonitors({{"DISPLAY1", displayMonitorOf(true, edid, "")},
                             {"DISPLAY2", TestMonitors::withoutEdid()}});
    calculator->showWithMode(3840, 2160, 60, &DisplayTiming::standardRow(DisplayTiming::Standard::Cvt));
    QVERIFY(QTest::qWaitForWindowExposed(calculator));
}

void FormTextFitTest::textFitsItsRoom_data()
{
    QTest::addColumn<QWidget *>("widget");
    QTest::addColumn<int>("tab");

    for (QWidget *widget : formWidgets()) {
        if (const auto *bar = qobject_cast<QTabBar *>(widget)) {
            for (int tab = 0; tab < bar->count(); ++tab)
                QTest::addRow("%s", rowName(widget, tab).constData()) << widget << tab;
        } else if (!textOf(widget).isEmpty()) {
            QTest::addRow("%s", rowName(widget, -1).constData()) << widget << -1;
        }
    }
}

QList<QWidget *> FormTextFitTest::formWidgets() const
{
    return mainDialog->findChildren<QWidget *>() + inputDialog->findChildren<QWidget *>();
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

void FormTextFitTest::boldTextIsDrawnBold_data()
{
    QTest::addColumn<QWidget *>("widget");
    QTest::addColumn<int>("tab");

    const auto texts = boldTexts(formWidgets());
    // The title, the tabs of the main dialog and Quit at least.
    QVERIFY(texts.size() >= 4);
    for (const auto &text : texts)
        QTest::addRow("%s", rowName(text.first, text.second).constData()) << text.first << text.second;
}

void FormTextFitTest::boldTextIsDrawnBold()
{
    QFETCH(QWidget *, widget);
    QFETCH(int, tab);

    const QString fault = boldnessFault(widget, tab);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Last, as it leaves the program's own faces out of the process: where the
// system has no Tahoma, the forms' face is the first sans face of the
// program's list that the system has (a sans face in any case), and the
// bold texts stay bold in it.
void FormTextFitTest::withoutDialogFaceSansStandsIn()
{
    QFontDatabase::removeAllApplicationFonts();
    const QString dialogFace = QStringLiteral("Tahoma");
    if (QFontInfo(QFont(dialogFace)).family() == dialogFace)
        QSKIP("The system has Tahoma of its own");

    const QString face = QFontInfo(QFont(QStringLiteral("MS Shell Dlg 2"))).family();
    QFont serif(QStringLiteral("serif"));
    serif.setStyleHint(QFont::Serif);
    QVERIFY2(face != QFontInfo(serif).family(), qPrintable(face));
    const QStringList fallbacks = dialogFaceFallbacks();
    const auto installed = std::find_if(fallbacks.begin(), fallbacks.end(), [](const QString &fallback) {
        return QFontInfo(QFont(fallback)).family() == fallback;
    });
    if (installed != fallbacks.end())
        QCOMPARE(face, *installed);
    QCOMPARE(QFontInfo(mainDialog->findChild<QWidget *>(QStringLiteral("labelDisplay"))->font()).family(), face);

    QStringList faults;
    for (const auto &text : boldTexts(formWidgets())) {
        const QString fault = boldnessFault(text.first, text.second);
        if (!fault.isEmpty())
            faults << fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(FormTextFitTest)
#include "FormTextFitTest.moc"
