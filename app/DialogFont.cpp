// SPDX-License-Identifier: MIT
#include "DialogFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace {

// The forms name the Windows dialog face, which Windows draws in Tahoma at
// 8 points; their labels are only as wide as Tahoma needs.
const QLatin1String kFormFace("MS Shell Dlg 2");
const QLatin1String kDialogFace("Tahoma");
const int kDialogPointSize = 8;

// Outside Windows, Wine's own Tahoma (Debian's fonts-wine) has the same
// advance widths, but lives outside the fontconfig paths. Only its regular
// face is taken: Wine's tahomabd.ttf is bold in its embedded bitmaps (which
// Wine's own non-antialiased text uses) and its advance widths, but its
// outlines are the regular ones, and those are what the toolkit draws. A
// bold text would come out regular, only spaced wider. Without a bold face
// the toolkit emboldens the regular outlines itself.
void addWineTahoma()
{
#ifdef DRELLIK_WINE_FONT_DIR
    QFontDatabase::addApplicationFont(QStringLiteral(DRELLIK_WINE_FONT_DIR) + QLatin1String("/tahoma.ttf"));
#endif
}

} // namespace

QStringList dialogFaceFallbacks()
{
    // Windows' older dialog face and its user-interface faces first, then
    // the sans faces of a Linux desktop, which Wine lists too; of DejaVu
    // the condensed face first, nearer Tahoma's widths.
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Segoe UI"), QStringLiteral("Arial"),
            QStringLiteral("Liberation Sans"),      QStringLiteral("Arimo"),    QStringLiteral("DejaVu Sans Condensed"),
            QStringLiteral("DejaVu Sans"),          QStringLiteral("Noto Sans")};
}

void useDialogFont()
{
    addWineTahoma();
    // Without Tahoma, the system's sans faces rather than the platform's
    // default, which may be a serif.
    const QStringList fallbacks = dialogFaceFallbacks();
    QFont::insertSubstitutions(kFormFace, QStringList{kDialogFace} + fallbacks);
    QFont::insertSubstitutions(kDialogFace, fallbacks);
    // The labels are as wide as Tahoma's own advance widths at 8 points.
    // Hinted across as well, each glyph's advance is rounded to whole pixels
    // of an 11-pixel face, which on Windows widens a long label by up to
    // 6 pixels past its room. Hinting only the height keeps the widths the
    // face was drawn with (on Windows through DirectWrite), and the text as
    // crisp as before on Linux, whose usual hinting already is this.
    QFont font(kDialogFace, kDialogPointSize);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    // Should no listed face be there either, the toolkit's last choice is
    // a sans face too; the forms' fonts inherit the hint.
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}
