#include "CaptureKey.h"

#include "Form1.h"
#include "GlobalHotkey.h"
#include "MessageBox.h"
#include "Settings.h"

#include <QTimer>

#include <cstdio>

QString captureKeyTakenText(const QString &keyName) {
    return QStringLiteral(
               "Die Tastenkombination %1 für „Capture“ ist schon von einem anderen Programm "
               "belegt.\n\nEine andere (oder „aus“) legen Sie mit dem Wert „Tastenkürzel“ in "
               "~/.config/quilma/registry.reg fest (siehe Hilfe, „Einstellungen und "
               "Dateien“); sie gilt nach dem nächsten Start von Quilma.")
        .arg(keyName);
}

void listenForCaptureKey(platform::GlobalHotkey &hotkey, Form1 &form) {
    const QString text = settings::readCaptureHotkey();
    auto key = platform::parseHotkey(text);
    if (!key) {
        std::fprintf(stderr, "quilma: Tastenkürzel „%s“ unbrauchbar, es gilt %s\n",
                     text.toLocal8Bit().constData(),
                     settings::captureHotkey.defaultValue.toString().toLocal8Bit().constData());
        key = platform::parseHotkey(settings::captureHotkey.defaultValue);
    }
    QObject::connect(&hotkey, &platform::GlobalHotkey::pressed, &form, &Form1::captureRequested);
    if (hotkey.grab(*key) != platform::GlobalHotkey::Outcome::Taken)
        return;
    const QString message = captureKeyTakenText(platform::hotkeyName(*key));
    std::fprintf(stderr, "quilma: %s\n", message.section(u'\n', 0, 0).toLocal8Bit().constData());
    QTimer::singleShot(0, &form, [message] { platform::MsgBox(message, platform::vbExclamation); });
}
