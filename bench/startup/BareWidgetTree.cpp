/* SPDX-License-Identifier: MIT */
/*
 * The toolkit's floor for drellik's start-up: the same three forms (the
 * main dialog with both tabs and the mode input dialog, with the same
 * pictures, in the same face) built and shown the same way, and nothing
 * else: no display library, no checks, no report, no connections.
 */
#include "DialogFont.h"
#include "FirstExposeProbe.h"
#include "ui_ulvMavrin.h"
#include "ui_ulvVideoMode.h"
#include "ui_ulvVideoModeInputDlg.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    FirstExposeProbe probe;
    useDialogFont();

    QDialog dialog;
    const auto dialogForm = std::make_unique<Ui::ulvMavrinClass>();
    dialogForm->setupUi(&dialog);

    auto *panel = new QWidget(&dialog);
    const auto panelForm = std::make_unique<Ui::ulvVideoModeClass>();
    panelForm->setupUi(panel);
    dialogForm->tabWidget->addTab(panel, QStringLiteral("Video Mode"));

    // A top-level window of its own, built but not shown, as in drellik.
    const auto inputDialog = std::make_unique<QDialog>();
    const auto inputForm = std::make_unique<Ui::ulvVideoModeInputDlg>();
    inputForm->setupUi(inputDialog.get());

    dialog.setWindowTitle(QStringLiteral("Drellik v 1.01"));
    probe.watch(&dialog);
    dialog.show();
    return application.exec();
}
