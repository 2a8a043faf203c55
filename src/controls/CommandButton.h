#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

// The push buttons of the program's own forms (btnOK, cmdStop, ...) are all made here, so
// that their look is decided in one place.
QAbstractButton *makeCommandButton(const QString &objectName, const QString &caption,
                                   QWidget *parent);
