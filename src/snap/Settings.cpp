/*
 * Reads and writes each setting as a text value under the user's settings key through snap's
 * registry-style calls. Text becomes a number, a truth or a rectangle, and the setting's default
 * applies whenever the text is absent, blank, unreadable or out of range. The WAP password alone
 * goes to the keyring first and reaches the settings key only when no keyring takes it.
 */
#include "Settings.h"

#include "Keyring.h"
#include "snap.h"

#include <algorithm>

namespace settings {
namespace {

// Blanks at both ends are cut, so " 640 " and "640" read alike; readLastFolder and readSaveFolder
// call ReadRegString directly to keep them.
template <typename T> QString readText(const Setting<T> &setting) {
    return snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, setting.name.toString())
        .trimmed();
}

template <typename T> void writeText(const Setting<T> &setting, const QString &text) {
    snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, setting.name.toString(), text);
}

bool readTruth(const Setting<bool> &setting) {
    return truthFromText(readText(setting)).value_or(setting.defaultValue);
}

void writeTruth(const Setting<bool> &setting, bool on) {
    // True is stored as "-1", which truthFromText reads back as true because it holds a non-zero
    // digit.
    writeText(setting, on ? QStringLiteral("-1") : QStringLiteral("0"));
}

QString readTextOrDefault(const Setting<QStringView> &setting) {
    const QString text = readText(setting);
    // Blank and absent are the same here because readText has already trimmed: a value of only
    // spaces gives the default.
    return text.isEmpty() ? setting.defaultValue.toString() : text;
}

std::int32_t readNumber(const NumberSetting &setting) {
    const auto number = numberFromText(readText(setting));
    // An out-of-range number is treated like a missing one, so a stored Breite of "0" (minimum 1)
    // gives the default 128, not 1.
    return number && *number >= setting.minimum && *number <= setting.maximum
               ? *number
               : setting.defaultValue;
}

// "[+-]digits[.digits]" or "[+-].digits".
bool isDecimalNumber(QStringView text) {
    // The sign is dropped first, so "-1" is checked as "1" and "-.5" as ".5".
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.mid(1);
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    const auto digits = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
    };
    // At least one side of the point must hold digits, so "." and "" fail while "5." and ".5"
    // pass; an empty side passes digits() because all_of holds for an empty range.
    return (!whole.isEmpty() || !fraction.isEmpty()) && digits(whole) && digits(fraction);
}

} // namespace

// Text that is not a whole number ("12.5", "abc") or beyond 32 bits counts as absent, so a
// hand-edited value gives the default size instead of a nonsense one.
std::optional<std::int32_t> numberFromText(const QString &text) {
    bool ok = false;
    // toInt fails on a fraction or on overflow, so "12.5" and "3000000000" both give no value.
    const int number = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<std::int32_t>(number) : std::nullopt;
}

// A text that is neither a number nor a truth word counts as absent.
std::optional<bool> truthFromText(const QString &text) {
    const QString word = text.trimmed();
    // A decimal number is true when any digit from 1 to 9 appears, whatever its sign or point:
    // "-1" and "0.5" are true, while "0", "-0" and "0.00" are false.
    if (isDecimalNumber(word))
        return std::any_of(word.begin(), word.end(),
                           [](QChar c) { return c >= u'1' && c <= u'9'; });
    // The words match regardless of case, so "TRUE" and "wahr" count too; any other word gives no
    // value, and the caller's default applies.
    for (const char16_t *yes : {u"True", u"Wahr"})
        if (word.compare(QStringView(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char16_t *no : {u"False", u"Falsch"})
        if (word.compare(QStringView(no), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

std::int32_t readJpegQuality() {
    return readNumber(jpegQuality);
}

std::int32_t readCaptureWidth() {
    return readNumber(captureWidth);
}

std::int32_t readCaptureHeight() {
    return readNumber(captureHeight);
}

bool readCaptureHelp() {
    return readTruth(captureHelp);
}

bool readLoupe() {
    return readTruth(loupe);
}

QString readPhoneProfile() {
    return readTextOrDefault(phoneProfile);
}

QString readWebcamSource() {
    return readTextOrDefault(webcamSource);
}

QString readCaptureHotkey() {
    return readTextOrDefault(captureHotkey);
}

QString readShopName() {
    return readTextOrDefault(shopName);
}

QString readShopAddress() {
    return readTextOrDefault(shopAddress);
}

QString readShopPage() {
    return readTextOrDefault(shopPage);
}

// Blanks at the ends are kept: they can belong to a folder's name.
QString readLastFolder() {
    return snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                               lastFolder.name.toString());
}

std::optional<QRect> readLastFrame() {
    // readText trims only the whole text, but numberFromText trims each part, so "10, 20, 640,
    // 480" is accepted.
    const QStringList parts = readText(lastFrame).split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    std::int32_t n[4];
    for (int i = 0; i < 4; ++i) {
        const auto number = numberFromText(parts[i]);
        if (!number)
            return std::nullopt;
        n[i] = *number;
    }
    const auto within = [](std::int32_t v, std::int32_t lo, std::int32_t hi) {
        return v >= lo && v <= hi;
    };
    // The origin may lie up to LastFrameReach on either side, negative values included, while
    // width and height must fit the capture size's own range.
    if (!within(n[0], -LastFrameReach, LastFrameReach) ||
        !within(n[1], -LastFrameReach, LastFrameReach) ||
        !within(n[2], captureWidth.minimum, captureWidth.maximum) ||
        !within(n[3], captureHeight.minimum, captureHeight.maximum))
        return std::nullopt;
    return QRect(n[0], n[1], n[2], n[3]);
}

// This list must follow the Setting constants by hand; a setting left out here is missing from
// settingNames.
QStringList settingNames() {
    QStringList names;
    for (const QStringView name :
         {captureWidth.name, captureHeight.name, captureHelp.name, loupe.name, phoneProfile.name,
          webcamSource.name, wapPassword.name, lastFolder.name, lastFrame.name, shopName.name,
          shopAddress.name, shopPage.name, captureHotkey.name, jpegQuality.name, saveFolder.name,
          showAtStart.name, uploadFolder.name})
        names << name.toString();
    return names;
}

namespace {
const QString wapPasswordKey = QStringLiteral("wap");
} // namespace

QString readWapPassword() {
    // An empty secret from the keyring falls through to the settings value, and an empty value
    // there falls through to the default; unlike the other reads, nothing is trimmed.
    QString password = platform::readKeyringSecret(wapPasswordKey).secret;
    if (password.isEmpty())
        password = snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                                       wapPassword.name.toString());
    return password.isEmpty() ? wapPassword.defaultValue.toString() : password;
}

PasswordPlace writeWapPassword(const QString &password) {
    // An empty password deletes the keyring entry instead of storing an empty secret.
    const platform::KeyringStatus status =
        password.isEmpty() ? platform::deleteKeyringSecret(wapPasswordKey)
                           : platform::writeKeyringSecret(wapPasswordKey, password);
    if (status == platform::KeyringStatus::Failed)
        return PasswordPlace::NotSaved;
    // Every status other than Failed and NoStore counts as kept by the keyring.
    const bool inKeyring = status != platform::KeyringStatus::NoStore;
    // The keyring's entry overrides the file's anyway; removing it keeps no copy in the clear.
    if (inKeyring || password.isEmpty())
        snap::DeleteRegValue(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                             wapPassword.name.toString());
    else
        writeText(wapPassword, password);
    return inKeyring ? PasswordPlace::Keyring : PasswordPlace::SettingsFile;
}

bool secretStoreAvailable() {
    return platform::keyringAvailable(wapPasswordKey);
}

void writeCaptureWidth(std::int32_t pixels) {
    writeText(captureWidth, QString::number(pixels));
}

void writeCaptureHeight(std::int32_t pixels) {
    writeText(captureHeight, QString::number(pixels));
}

void writeCaptureHelp(bool on) {
    writeTruth(captureHelp, on);
}

void writeLoupe(bool on) {
    writeTruth(loupe, on);
}

void writePhoneProfile(const QString &name) {
    writeText(phoneProfile, name);
}

void writeLastFolder(const QString &folder) {
    writeText(lastFolder, folder);
}

void writeLastFrame(const QRect &frame) {
    writeText(lastFrame, QStringLiteral("%1,%2,%3,%4")
                             .arg(frame.x())
                             .arg(frame.y())
                             .arg(frame.width())
                             .arg(frame.height()));
}

QString readSaveFolder() {
    return snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                               saveFolder.name.toString());
}

bool readShowAtStart() {
    return readTruth(showAtStart);
}

void writeJpegQuality(std::int32_t quality) {
    writeText(jpegQuality, QString::number(quality));
}

void writeWebcamSource(const QString &source) {
    writeText(webcamSource, source);
}

void writeCaptureHotkey(const QString &text) {
    writeText(captureHotkey, text);
}

void writeSaveFolder(const QString &folder) {
    writeText(saveFolder, folder);
}

// A leading "/" would leave the login's folder on one server and not on another; a control
// character could end an FTP command.
bool isUploadFolder(const QString &folder) {
    if (folder.isEmpty())
        return true;
    if (std::any_of(folder.begin(), folder.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    // Splitting on "/" turns a leading, trailing or doubled slash into an empty part, so
    // "/bilder", "bilder/" and "a//b" are rejected, as are parts made only of blanks.
    const QStringList parts = folder.split(u'/');
    return std::none_of(parts.begin(), parts.end(), [](const QString &part) {
        return part.trimmed().isEmpty() || part == u"." || part == u"..";
    });
}

QString readUploadFolder() {
    return readText(uploadFolder);
}

void writeUploadFolder(const QString &folder) {
    writeText(uploadFolder, folder);
}

void writeShowAtStart(bool on) {
    writeTruth(showAtStart, on);
}

} // namespace settings
