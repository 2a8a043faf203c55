/*
 * Binds the capture key combination from the settings. An unreadable setting falls back to the
 * default, "off" binds nothing, a Wayland session asks the desktop portal, and otherwise the key
 * is grabbed directly. Each listener is a child of the form with one shared object name, so a
 * later call finds and deletes the previous one first. A combination held by another program is
 * reported on stderr and in a message box.
 */
#include "CaptureKey.h"

#include "Form1.h"
#include "GlobalHotkey.h"
#include "MessageBox.h"
#include "PortalShortcut.h"
#include "Settings.h"

#include <QTimer>

#include <cstdio>

QString captureKeyTakenText(const QString &keyName) {
    return QStringLiteral(
               "Die Tastenkombination %1 für „Capture“ ist schon von einem anderen Programm "
               "belegt.\n\nEine andere (oder „aus“) wählen Sie unter „Einstellungen…“ auf "
               "der Seite „Aufnahme“; sie gilt sofort.")
        .arg(keyName);
}

namespace {

const QString CaptureKeyListener = QStringLiteral("captureKey");

// A Wayland desktop lets no program take keys itself; its portal may bind one for it.
void listenThroughPortal(Form1 &form, const platform::Hotkey &key) {
    auto *shortcut = new platform::PortalShortcut(&form);
    shortcut->setObjectName(CaptureKeyListener);
    QObject::connect(shortcut, &platform::PortalShortcut::activated, &form,
                     [&form] { form.captureRequested(); });
    // An unavailable portal and a refused binding give the same hint, since the user can then only
    // put the command on a key in the desktop's own settings.
    const auto hint = [] {
        std::fputs("quilma: Die Arbeitsumgebung vergibt kein Tastenkürzel; legen Sie "
                   "„quilma --capture“ in ihren Tastatureinstellungen auf eine Taste.\n",
                   stderr);
    };
    QObject::connect(shortcut, &platform::PortalShortcut::unavailable, &form, hint);
    QObject::connect(shortcut, &platform::PortalShortcut::refused, &form, hint);
    shortcut->start(QStringLiteral("capture"), QStringLiteral("Aufnahme starten"),
                    platform::hotkeyTrigger(key));
}

} // namespace

void listenForCaptureKey(Form1 &form) {
    // A changed setting takes the place of the combination taken before.
    for (QObject *old :
         form.findChildren<QObject *>(CaptureKeyListener, Qt::FindDirectChildrenOnly))
        delete old;
    const QString text = settings::readCaptureHotkey();
    auto key = platform::parseHotkey(text);
    if (!key) {
        std::fprintf(stderr, "quilma: Tastenkürzel „%s“ unbrauchbar, es gilt %s\n",
                     text.toLocal8Bit().constData(),
                     settings::captureHotkey.defaultValue.toString().toLocal8Bit().constData());
        key = platform::parseHotkey(settings::captureHotkey.defaultValue);
    }
    if (key->isOff())
        return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        listenThroughPortal(form, *key);
        return;
    }
    auto *hotkey = new platform::GlobalHotkey(&form);
    hotkey->setObjectName(CaptureKeyListener);
    QObject::connect(hotkey, &platform::GlobalHotkey::pressed, &form,
                     [&form] { form.captureRequested(); });
    // Only the Taken outcome is reported; any other outcome returns without a message.
    if (hotkey->grab(*key) != platform::GlobalHotkey::Outcome::Taken)
        return;
    const QString message = captureKeyTakenText(platform::hotkeyName(*key));
    // Only the first paragraph of the box's text goes to stderr.
    std::fprintf(stderr, "quilma: %s\n", message.section(u'\n', 0, 0).toLocal8Bit().constData());
    // The zero-delay timer shows the box only once the event loop runs, so this can be called
    // during start-up without a modal box holding it up.
    QTimer::singleShot(0, &form, [message] { platform::MsgBox(message, platform::vbExclamation); });
}
