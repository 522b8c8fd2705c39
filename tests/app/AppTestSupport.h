/*
 * Small helpers shared by the main dialog's tests: reading what the two
 * tabs show, and building displays in the fake display library.
 */
#ifndef DRELLIK_APPTESTSUPPORT_H
#define DRELLIK_APPTESTSUPPORT_H

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class FakeDisplayLibrary;
class QWidget;
class ulvMavrin;

/* The plain text of the "Information" tab. */
QString reportOf(const ulvMavrin &dialog);

/* The "Video Mode" tree, one line per item in tree order: a display item's
 * text, or an override item's text indented by two blanks. Display items
 * that are not expanded are marked with " (collapsed)". */
QStringList treeOf(const ulvMavrin &dialog);

/* One adapter with one display running width x height @ refresh rate,
 * with no current timing; the adapter's index is also its display's. */
void addScreen(FakeDisplayLibrary &fake, int32_t adapterIndex, const std::string &adapterName,
               const std::string &deviceName, const std::string &monitorName, int32_t width, int32_t height,
               int32_t refreshRate);

/* Sets the current timing of an adapter's display from the eight values. */
void setCurrentTiming(FakeDisplayLibrary &fake, int32_t adapterIndex, int16_t hTotal, int16_t hDisplay,
                      int16_t hSyncStart, int16_t hSyncWidth, int16_t vTotal, int16_t vDisplay, int16_t vSyncStart,
                      int16_t vSyncWidth);

/* Presses and releases the left button on a widget's centre. */
void clickWidget(QWidget *widget);

/* Presses the left button on a button, drags the pointer off it and lets
 * go outside: the toolkit emits released() as the pointer leaves, though
 * no click completes. */
void pressAndDragOff(QWidget *button);

#endif
