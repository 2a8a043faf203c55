/*
 * Checks how a chosen name becomes a file name. A name that already ends in the target extension,
 * in any letter case, gets that extension in lower case. Any other name gets the extension
 * appended.
 */
#include "SaveName.h"

#include <gtest/gtest.h>

TEST(SaveName, TheChosenNameBecomesAJpgName) {
    // Only the last path component counts, and a name that is nothing but the extension gets one
    // more. For JPEG, names ending in .jpeg, .jpe or .jfif are kept as written, but not when
    // another extension follows.
    const std::pair<const char *, const char *> cases[] = {
        {"bild", "bild.jpg"},
        {"Bild.JPG", "Bild.jpg"},
        {"foto.png", "foto.png.jpg"},
        {"a.jpgx", "a.jpgx.jpg"},
        {".jpg", ".jpg.jpg"},
        {"/home/u/bild.jpg", "/home/u/bild.jpg"},
        {"/home/u/x.jpg.d/bild", "/home/u/x.jpg.d/bild.jpg"},
        {"/home/u/x.jpg.d/Bild.Jpg", "/home/u/x.jpg.d/Bild.jpg"},
        {"/home/u/x.jpg.d/bild.bmp", "/home/u/x.jpg.d/bild.bmp.jpg"},
        {"bild.jpeg", "bild.jpeg"},
        {"Bild.JPEG", "Bild.JPEG"},
        {"bild.Jpe", "bild.Jpe"},
        {"bild.JFIF", "bild.JFIF"},
        {"bild.jpeg.png", "bild.jpeg.png.jpg"},
        {".jpeg", ".jpeg.jpg"},
        {"bildjpeg", "bildjpeg.jpg"},
    };
    for (const auto &[chosen, saved] : cases)
        EXPECT_EQ(jpegFileName(QString::fromUtf8(chosen)), QString::fromUtf8(saved)) << chosen;
}

TEST(SaveName, ThePngNameFollowsTheSameRuleWithItsOwnExtension) {
    // PNG follows the same rule and keeps no other ending, so a .jpg name gets .png appended.
    const std::pair<const char *, const char *> cases[] = {
        {"bild", "bild.png"},         {"Bild.PNG", "Bild.png"},
        {"foto.jpg", "foto.jpg.png"}, {"a.pngx", "a.pngx.png"},
        {".png", ".png.png"},         {"/home/u/x.png.d/bild", "/home/u/x.png.d/bild.png"},
    };
    for (const auto &[chosen, saved] : cases)
        EXPECT_EQ(pngFileName(QString::fromUtf8(chosen)), QString::fromUtf8(saved)) << chosen;
}
