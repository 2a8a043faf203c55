/*
 * Checks that makeCommandButton turns a name and caption properties into a chameleonButton with
 * look 3, scheme 1, a focus rectangle, the listed font, no picture and an 81 by 25 size hint.
 */
#include "CommandButton.h"
#include "chameleonButton.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(CommandButton, FormsButtonsAreLook3InTheSystemColoursWithTheFocusShown) {
    QWidget form;
    // Both states run through the same expectations, so only Enabled may depend on the flag.
    for (bool enabled : {true, false}) {
        chameleonButton *button =
            makeCommandButton(QStringLiteral("btnOK"),
                              commandButtonProperties(QStringLiteral("&OK"), enabled), &form);
        EXPECT_EQ(button->objectName(), QStringLiteral("btnOK"));
        EXPECT_EQ(button->ButtonType(), 3);
        EXPECT_EQ(button->ColorScheme(), 1);
        EXPECT_TRUE(button->ShowFocusRect());
        EXPECT_EQ(button->Caption(), QStringLiteral("&OK"));
        EXPECT_EQ(button->FontName(), QStringLiteral("MS Sans Serif"));
        EXPECT_TRUE(button->PictureNormal().isNull());
        EXPECT_EQ(button->Enabled(), enabled);
        EXPECT_EQ(button->sizeHint(), QSize(81, 25));
    }
}
