#include "ulvMavrin.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
#ifndef Q_OS_WIN
    // The forms are drawn for the Windows dialog font, 8 points, which is
    // also what widgets without a font of their own show there. Elsewhere it
    // does not exist and the usual fallback is much wider and clips the
    // labels, so take a sans face with the narrow metrics the layout was
    // made for, at the same size.
    const QString dialogFont = QStringLiteral("MS Shell Dlg 2");
    QFont::insertSubstitutions(dialogFont, {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QApplication::setFont(QFont(dialogFont, 8));
#endif
    ulvMavrin dialog;
    if (!dialog.initializeTool())
        return 0; // a refusal has been shown; the window never opens
    dialog.show();
    return application.exec();
}
