/*
 * Checks how chameleonButton stores and loads its properties and handles colour. An empty
 * PropertyBag gives the defaults, stored keys match in any case, and only values that differ from
 * the defaults are written back. The system scheme follows the widget palette, while a custom
 * scheme keeps its own back colour. Mask-coloured picture pixels show the face, and a disabled
 * button draws its picture in grey.
 */
#include "chameleonButton.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using chameleon::systemColor;

TEST(chameleonButtonProperties, AnEmptyBagGivesTheDefaults) {
    chameleonButton button;
    button.ReadProperties(PropertyBag{});
    // With no keys the look is 2 and the scheme is 1, and each over colour equals its normal
    // colour.
    EXPECT_EQ(button.ButtonType(), 2);
    EXPECT_EQ(button.Caption(), QString());
    EXPECT_TRUE(button.Enabled());
    EXPECT_EQ(button.ColorScheme(), 1);
    EXPECT_TRUE(button.ShowFocusRect());
    EXPECT_EQ(button.BackColor(), systemColor(chameleon::COLOR_BTNFACE));
    EXPECT_EQ(button.BackOver(), button.BackColor());
    EXPECT_EQ(button.ForeColor(), systemColor(chameleon::COLOR_BTNTEXT));
    EXPECT_EQ(button.ForeOver(), button.ForeColor());
    EXPECT_EQ(button.MaskColor(), 0xC0C0C0u);
    EXPECT_EQ(button.MousePointer(), 0);
    EXPECT_TRUE(button.UseMaskColor());
    EXPECT_FALSE(button.SoftBevel() || button.UseGreyscale() || button.HandPointer() ||
                 button.CheckBoxBehaviour() || button.Value());
    EXPECT_EQ(button.PicturePosition(), 0);
    EXPECT_EQ(button.SpecialEffect(), 0);
    EXPECT_EQ(button.Version(), QStringLiteral("2.0.6"));
}

TEST(chameleonButtonProperties, StoredKeysAreReadInAnyCaseAndWrittenBack) {
    QWidget form;
    auto *button = new chameleonButton(&form);
    // The keys come in mixed case, such as BTYPE, Enab and tx, to show that lookup ignores case.
    button->ReadProperties(PropertyBag{{"BTYPE", 3},
                                       {"tx", QStringLiteral("&Stop/Foto")},
                                       {"Enab", false},
                                       {"bcol", 0x102030},
                                       {"FOCUSR", false},
                                       {"hand", true}});
    EXPECT_EQ(button->ButtonType(), 3);
    EXPECT_EQ(button->Caption(), QStringLiteral("&Stop/Foto"));
    // The & in the caption marks the access key, which is reported in lower case.
    EXPECT_EQ(button->accessKey(), QChar(u's'));
    EXPECT_FALSE(button->Enabled());
    // Enabled also sets the widget's own enabled state.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->BackColor(), 0x102030u);
    EXPECT_EQ(button->BackOver(), 0x102030u) << "BackOver follows BackColor when not stored";
    EXPECT_FALSE(button->ShowFocusRect());
    // The stored hand flag alone sets MousePointer to 99 with a bitmap cursor.
    EXPECT_EQ(button->MousePointer(), 99);
    EXPECT_EQ(button->cursor().shape(), Qt::BitmapCursor);

    PropertyBag stored;
    button->WriteProperties(stored);
    chameleonButton copy;
    copy.ReadProperties(stored);
    EXPECT_EQ(copy.ButtonType(), 3);
    EXPECT_EQ(copy.Caption(), button->Caption());
    EXPECT_FALSE(copy.Enabled());
    EXPECT_EQ(copy.BackColor(), 0x102030u);
    EXPECT_TRUE(copy.HandPointer());
    // coltype was not in the loaded bag, so its default value is not written.
    EXPECT_FALSE(stored.contains("coltype")) << "defaults are not stored";
}

TEST(chameleonButtonProperties, SystemSchemeFollowsThePalette) {
    chameleonButton button;
    button.ReadProperties(PropertyBag{{"btype", 3}});
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, QColor(0x20, 0x40, 0x60));
    palette.setColor(QPalette::Highlight, QColor(0, 0, 0x80));
    button.setPalette(palette);
    // The face comes from QPalette::Button repacked as 0x00BBGGRR, so (0x20, 0x40, 0x60) reads as
    // 0x604020.
    EXPECT_EQ(button.colorSet().face, 0x604020u);
    EXPECT_EQ(button.colorSet().xpFace, chameleon::ShiftColor(0x604020, 48, true, false));
    // The highlight's blue of 0x80 packs to 0x800000 before it is blended towards white for
    // accent2.
    EXPECT_EQ(button.colorSet().accent2, chameleon::BlendToWhite(0x800000, 176));

    // A custom scheme keeps its own colours.
    button.setColorScheme(2);
    button.setBackColor(0x123456);
    // With scheme 2, resetting the palette leaves the face at the BackColor just set.
    button.setPalette(QApplication::palette());
    EXPECT_EQ(button.colorSet().face, 0x123456u);
}

TEST(chameleonButtonProperties, PicturesLeaveTheirMaskColourTransparentAndGreyWhenDisabled) {
    QWidget form;
    auto *button = new chameleonButton(&form);
    button->ReadProperties(PropertyBag{{"btype", 10}, {"coltype", 3}});
    button->setGeometry(0, 0, 40, 20);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    picture.setPixel(4, 4, qRgb(0xC0, 0xC0, 0xC0)); // the mask colour
    // One unit off the mask colour, so it must stay opaque.
    picture.setPixel(5, 4, qRgb(0xC0, 0xC0, 0xC1));
    button->setPictureNormal(picture);
    form.show();

    // Look 10 is the face alone; the picture is centred: from (16, 6).
    QImage shown = button->grab().toImage();
    const QRgb face = qRgb(0xC0, 0xC0, 0xC0);
    // The 8 by 8 picture centred in 40 by 20 starts at (40 - 8) / 2 = 16 and (20 - 8) / 2 = 6, so
    // its pixel (4, 4) lands at (20, 10).
    EXPECT_EQ(shown.pixel(16, 6), qRgb(255, 0, 0));
    // The mask-coloured pixel shows the face, which here has the same value as the mask colour.
    EXPECT_EQ(shown.pixel(20, 10), face);
    EXPECT_EQ(shown.pixel(21, 10), qRgb(0xC0, 0xC0, 0xC1));
    EXPECT_EQ(shown.pixel(15, 6), face);

    // With UseMaskColor off, the mask-coloured pixel is drawn as it is; a black custom face keeps
    // it distinguishable from the face.
    button->setUseMaskColor(false);
    button->setBackColor(0);
    button->setColorScheme(2);
    shown = button->grab().toImage();
    EXPECT_EQ(shown.pixel(20, 10), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(shown.pixel(19, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0)) << "custom face";

    button->setEnabled(false);
    // Grey means all three channels are equal at the picture's first pixel.
    const QRgb greyed = button->grab().toImage().pixel(16, 6);
    EXPECT_EQ(qRed(greyed), qGreen(greyed));
    EXPECT_EQ(qGreen(greyed), qBlue(greyed));
}
