/* SPDX-License-Identifier: MIT */
/*
 * Small helpers shared by the main dialog's tests: reading what the two
 * tabs show, and operating buttons as the pointer does.
 */
#ifndef DRELLIK_APPTESTSUPPORT_H
#define DRELLIK_APPTESTSUPPORT_H

#include <QString>
#include <QStringList>

class QWidget;
class ulvMavrin;

/* The plain text of the "Information" tab. */
QString reportOf(const ulvMavrin &dialog);

/* The "Video Mode" tree, one line per item in tree order: a display item's
 * text, or an override item's text indented by two blanks. Display items
 * that are not expanded are marked with " (collapsed)". */
QStringList treeOf(const ulvMavrin &dialog);

/* Presses and releases the left button on a widget's centre. */
void clickWidget(QWidget *widget);

/* Presses the left button on a button, drags the pointer off it and lets
 * go outside: the toolkit emits released() as the pointer leaves, though
 * no click completes. */
void pressAndDragOff(QWidget *button);

#endif
