// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// Makes the application draw the forms in the face and size they were laid
// out for. Call once, after the QApplication exists and before any form is
// made.
void useDialogFont();

// The sans faces that stand in for the dialog face, in order, where a
// system lacks it.
QStringList dialogFaceFallbacks();
