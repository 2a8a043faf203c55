#pragma once

// Every setting the program keeps. All live under HKEY_CURRENT_USER\Quilma as text values
// and are read and written only through the functions below.

#include "PictureLimit.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace settings {

template <typename T> struct Setting {
    QStringView name; // value name under HKEY_CURRENT_USER\Quilma
    T defaultValue;   // when absent, blank or unreadable
    const char *meaning;
};

// A number with the range it must lie in; anything outside counts as absent.
struct NumberSetting : Setting<std::int32_t> {
    std::int32_t minimum, maximum;
};

// A capture picture's side: zero or negative makes no picture, and far beyond any screen
// it would only cost memory.
inline constexpr NumberSetting captureWidth{
    {u"Breite", 128, "capture width in pixels, decimal text"}, 1, MaxPictureSide};
inline constexpr NumberSetting captureHeight{
    {u"Höhe", 128, "capture height in pixels, decimal text"}, 1, MaxPictureSide};
inline constexpr Setting<bool> captureHelp{
    u"CHilfe", false, "capture frame and its handles shown: \"-1\" on, \"0\" off"};
inline constexpr Setting<bool> loupe{
    u"Lupe", false,
    "magnifier in the full-screen selection, switched with L: \"-1\" on, \"0\" off"};
inline constexpr Setting<QStringView> phoneProfile{
    u"Handy", u"Benutzerdefiniert",
    "phone profile last chosen in the size dialog; the default means a size set by hand"};
inline constexpr Setting<QStringView> webcamSource{
    u"Webcam", u"v4l2src",
    "GStreamer source of the webcam preview, an element with its properties as on a "
    "gst-launch line; the default is the first V4L2 camera"};
inline constexpr Setting<QStringView> wapPassword{
    u"WapPasswort", u"vorbatil",
    "password of the upload's FTP account when no keyring holds it (see below), taken as "
    "stored; never shown or logged"};
inline constexpr NumberSetting jpegQuality{
    {u"JpegQualität", 100, "quality of the JPEG files the editor saves and uploads, 1 to 100"},
    1,
    100};
// Strg, Alt, Umschalt with F-keys, Druck or a letter are what desktops bind; all three with
// a letter is bound by none of GNOME, KDE Plasma, Xfce, Cinnamon or MATE.
inline constexpr Setting<QStringView> captureHotkey{
    u"Tastenkürzel", u"Strg+Alt+Umschalt+Q",
    "key combination that starts a capture from anywhere, e.g. \"Super+F9\"; \"aus\" for none"};
inline constexpr Setting<QStringView> lastFolder{
    u"Ordner", u"", "folder of the file last chosen in a file dialog, where the next one opens"};
inline constexpr Setting<QStringView> lastFrame{
    u"LetzterBereich", u"",
    "the last confirmed frame in screen pixels as \"left,top,width,height\", which the next "
    "selection starts from and \"Letzten Bereich capturen\" takes again"};
// How far from the desktop's origin a remembered frame may lie: beyond any screen, yet far
// inside 32 bits for its corners.
inline constexpr std::int32_t LastFrameReach = 1 << 24;

// The shop the editor's banner advertises; neutral until configured.
inline constexpr Setting<QStringView> shopName{u"Shop", u"Handyladen",
                                               "shop named in the editor's banner"};
inline constexpr Setting<QStringView> shopAddress{u"ShopAdresse", u"www.example.com",
                                                  "web address shown in the banner"};
inline constexpr Setting<QStringView> shopPage{
    u"ShopSeite", u"https://www.example.com/",
    "page a click on the banner opens; only http and https addresses are opened"};

// Set in the settings dialog.
inline constexpr Setting<QStringView> saveFolder{
    u"Speicherordner", u"",
    "folder where the editor's save dialogs open; empty: the folder of the last file chosen"};
inline constexpr Setting<QStringView> uploadFolder{
    u"UploadOrdner", u"",
    "folder on the FTP server the upload stores into, below the account's login folder, "
    "e.g. \"bilder/handy\"; empty: the login folder"};
inline constexpr Setting<bool> showAtStart{
    u"Hauptfenster", false,
    "main window shown at start-up instead of only the tray icon: \"-1\" on, \"0\" off"};

// The names of every setting above, in the table's order; the README documents each.
QStringList settingNames();

// Reading rules, also for tests: nothing means "as if absent".
// A whole decimal number that fits 32 bits, blanks around it allowed.
std::optional<std::int32_t> numberFromText(const QString &text);
// "-1" or any other non-zero number, "True", "Wahr" are true; "0", "False", "Falsch" false.
std::optional<bool> truthFromText(const QString &text);

std::int32_t readCaptureWidth();
std::int32_t readCaptureHeight();
bool readCaptureHelp();
bool readLoupe();
std::int32_t readJpegQuality();
// Without blanks at its ends.
QString readPhoneProfile();
// Without blanks at its ends.
QString readWebcamSource();
// Without blanks at its ends.
QString readCaptureHotkey();
// The upload's password, as stored, blanks included: the keyring's entry (service "quilma",
// key "wap") first, then the WapPasswort setting, then the default when both are empty.
QString readWapPassword();
// Where writeWapPassword put the password. NotSaved: a keyring is there but refused or did not
// answer, and nothing changed, rather than the password landing in the clear beside it.
enum class PasswordPlace { Keyring, SettingsFile, NotSaved };
// Into the keyring when one answers, and then WapPasswort leaves the settings file (so an old
// one moves into the keyring on the first save); without a keyring into WapPasswort,
// unencrypted. An empty password removes both and the default applies again.
PasswordPlace writeWapPassword(const QString &password);
// Whether a keyring answers, so that writeWapPassword would use it.
bool secretStoreAvailable();
// Without blanks at their ends; the default when absent or blank.
QString readShopName();
QString readShopAddress();
QString readShopPage();
QString readLastFolder();
// None when absent or not four whole numbers with a size the capture size could have.
std::optional<QRect> readLastFrame();

void writeCaptureWidth(std::int32_t pixels);
void writeCaptureHeight(std::int32_t pixels);
void writeCaptureHelp(bool on);
void writeLoupe(bool on);
void writePhoneProfile(const QString &name);
void writeLastFolder(const QString &folder);
void writeLastFrame(const QRect &frame);

// Written by the settings dialog.
// Folder names separated by single "/", always below the login's folder: no leading or
// trailing "/", no empty, "." or ".." part and no control character. Empty is the login
// folder itself.
bool isUploadFolder(const QString &folder);
// Without blanks at its ends, as stored: the upload refuses one that is no upload folder.
QString readUploadFolder();
void writeUploadFolder(const QString &folder);
// Blanks at the ends are kept, as with the last folder.
QString readSaveFolder();
bool readShowAtStart();
void writeJpegQuality(std::int32_t quality);
void writeWebcamSource(const QString &source);
void writeCaptureHotkey(const QString &text);
void writeSaveFolder(const QString &folder);
void writeShowAtStart(bool on);

} // namespace settings
