#pragma once

#include "PropertyBag.h"

#include <QString>

class chameleonButton;
class QWidget;

// The push buttons of the program's own forms (btnOK, cmdStop, ...) are all made here, so
// that their look is decided in one place.

// The stored settings of such a button: look 3 in the system's colours, the font
// "MS Sans Serif", the focus shown, no pictures.
PropertyBag commandButtonProperties(const QString &caption, bool enabled = true);
// A button of the fixed size of the forms' design, loaded from its stored settings.
chameleonButton *makeCommandButton(const QString &objectName, const PropertyBag &stored,
                                   QWidget *parent);
