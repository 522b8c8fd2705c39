// SPDX-License-Identifier: MIT
#include "DialogFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {

// The forms name the Windows dialog face, which Windows draws in Tahoma at
// 8 points; their labels are only as wide as Tahoma needs.
const QLatin1String kFormFace("MS Shell Dlg 2");
const QLatin1String kDialogFace("Tahoma");
const int kDialogPointSize = 8;

// Outside Windows, Wine's own Tahoma (Debian's fonts-wine) has the same
// advance widths, but lives outside the fontconfig paths.
void addWineTahoma()
{
#ifdef DRELLIK_WINE_FONT_DIR
    const QString dir = QStringLiteral(DRELLIK_WINE_FONT_DIR);
    QFontDatabase::addApplicationFont(dir + QLatin1String("/tahoma.ttf"));
    QFontDatabase::addApplicationFont(dir + QLatin1String("/tahomabd.ttf"));
#endif
}

} // namespace

void useDialogFont()
{
    addWineTahoma();
    // Without Tahoma, a sans face of similar widths rather than the
    // platform's default, which may be a serif.
    const QStringList fallbacks{kDialogFace, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    QFont::insertSubstitutions(kFormFace, fallbacks);
    QFont::insertSubstitutions(kDialogFace, fallbacks.mid(1));
    // The labels are as wide as Tahoma's own advance widths at 8 points.
    // Hinted across as well, each glyph's advance is rounded to whole pixels
    // of an 11-pixel face, which on Windows widens a long label by up to
    // 6 pixels past its room. Hinting only the height keeps the widths the
    // face was drawn with (on Windows through DirectWrite), and the text as
    // crisp as before on Linux, whose usual hinting already is this.
    QFont font(kDialogFace, kDialogPointSize);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QApplication::setFont(font);
}
