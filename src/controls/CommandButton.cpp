/*
 * Builds the stored settings for the program's own push buttons, and creates chameleonButton
 * widgets from such settings.
 */
#include "CommandButton.h"

#include "chameleonButton.h"

#include <QFont>

PropertyBag commandButtonProperties(const QString &caption, bool enabled) {
    return PropertyBag{{"btype", 3},      {"tx", caption},
                       {"enab", enabled}, {"font", QFont(QStringLiteral("MS Sans Serif"), 8)},
                       {"coltype", 1},    {"focusr", true}};
}

chameleonButton *makeCommandButton(const QString &objectName, const PropertyBag &stored,
                                   QWidget *parent) {
    auto *button = new chameleonButton(parent);
    button->setObjectName(objectName);
    // The stored settings are applied once, after the object name has been set.
    button->ReadProperties(stored);
    // A fixed size policy stops layouts from stretching or shrinking the button.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}
