/* SPDX-License-Identifier: MIT */
/*
 * The drellik program as it starts, statement for statement (app/main.cpp),
 * with one addition: a probe that sees the main dialog's first expose and
 * then ends the event loop. Everything else, start-up checks and first
 * report included, is the program's own code.
 */
#include "DialogFont.h"
#include "FirstExposeProbe.h"
#include "ulvMavrin.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    FirstExposeProbe probe;
    useDialogFont();
    ulvMavrin dialog;
    probe.watch(&dialog);
    if (!dialog.initializeTool())
        return 0; // a refusal was shown; the runner sees no expose and says so
    dialog.show();
    return application.exec();
}
