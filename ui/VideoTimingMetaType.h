/* SPDX-License-Identifier: MIT */
/*
 * VideoTiming as a Qt meta-type, so the input dialog's addNewTiming signal
 * can be queued, held in a QVariant or recorded by QSignalSpy. Kept apart
 * from VideoTiming.h because the display code does not know Qt.
 */
#ifndef DRELLIK_VIDEOTIMINGMETATYPE_H
#define DRELLIK_VIDEOTIMINGMETATYPE_H

#include "VideoTiming.h"

#include <QMetaType>

Q_DECLARE_METATYPE(VideoTiming)

#endif
