#include "CommandButton.h"

#include <QPushButton>

QAbstractButton *makeCommandButton(const QString &objectName, const QString &caption,
                                   QWidget *parent) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}
