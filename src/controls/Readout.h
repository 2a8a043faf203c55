#pragma once

#include <QString>

class QLabel;

// Read-outs are labels whose text changes while the window stays as it is: they are sized
// once for the longest text they can show, so that no value is ever cut off.

// The width the label needs to show `longest` whole in its own font, at the current scale.
int readoutWidth(const QLabel &label, const QString &longest);

// Makes the label at least readoutWidth wide, now and after any adjustSize; returns that width.
int fitReadout(QLabel &label, const QString &longest);
