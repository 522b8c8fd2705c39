// SPDX-License-Identifier: MIT
#pragma once

// Makes the application draw the forms in the face and size they were laid
// out for. Call once, after the QApplication exists and before any form is
// made.
void useDialogFont();
