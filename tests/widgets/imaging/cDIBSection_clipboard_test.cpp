/*
 * Checks both ways cDIBSection copies to the clipboard. Called with no argument, it returns false,
 * shows exactly one message through the replaced message-box handler and leaves the earlier
 * clipboard text in place. Called with false, it puts the whole picture there as an image.
 */
#include "MessageBox.h"
#include "cDIBSection.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(cDIBSectionClipboard, AsDibOnlyExplainsAndAsBitmapPutsTheWholePictureThere) {
    QImage picture(7, 5, QImage::Format_RGB32);
    // Every pixel gets its own colour, so a cropped or shifted copy would not compare equal. For
    // example, (6, 4) is qRgb(180, 200, 200).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, qRgb(30 * x, 50 * y, 200));
    cDIBSection dib;
    dib.CreateFromPicture(picture);

    QStringList shown;
    platform::setMessageBoxHandler([&](const platform::MessageBoxRequest &request) {
        shown << request.text;
        return int(platform::vbOK);
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));

    EXPECT_FALSE(dib.CopyToClipboard());
    EXPECT_EQ(shown,
              QStringList{QStringLiteral(
                  "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));

    EXPECT_TRUE(dib.CopyToClipboard(false));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);
    // The handler captures this test's local list by reference, so it is removed before that list
    // goes out of scope.
    platform::setMessageBoxHandler({});
}
