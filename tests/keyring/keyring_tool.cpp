// The upload password's calls, one per run, for tests/keyring/test_keyring.sh: it runs each in
// a fresh process against the keyring and the settings file it set up. Secrets travel on
// stdin, never on the command line where `ps` would show them.
//   keyring_tool available      prints "ja" or "nein" (settings::secretStoreAvailable)
//   keyring_tool write          writes stdin's first line, prints "Schlüsselbund" or "Datei"
//   keyring_tool read-is        exit 0 when readWapPassword() equals stdin's first line
//   keyring_tool store-setting  puts stdin's first line into WapPasswort, as an old version did

#include "Settings.h"
#include "snap.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2)
        return 2;
    const QString command = arguments[1];
    QTextStream out(stdout);
    const auto input = [] { return QTextStream(stdin).readLine(); };
    if (command == u"available") {
        out << (settings::secretStoreAvailable() ? "ja" : "nein") << Qt::endl;
        return 0;
    }
    if (command == u"write") {
        const settings::PasswordPlace place = settings::writeWapPassword(input());
        out << (place == settings::PasswordPlace::Keyring        ? "Schlüsselbund"
                : place == settings::PasswordPlace::SettingsFile ? "Datei"
                                                                 : "nicht gespeichert")
            << Qt::endl;
        return 0;
    }
    if (command == u"read-is")
        return settings::readWapPassword() == input() ? 0 : 1;
    if (command == u"store-setting") {
        snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                             QStringLiteral("WapPasswort"), input());
        return 0;
    }
    return 2;
}
