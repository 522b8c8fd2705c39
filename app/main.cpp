/* SPDX-License-Identifier: MIT */
#include "DialogFont.h"
#include "ulvMavrin.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    useDialogFont();
    ulvMavrin dialog;
    if (!dialog.initializeTool())
        return 0; // a refusal has been shown; the window never opens
    dialog.show();
    return application.exec();
}
