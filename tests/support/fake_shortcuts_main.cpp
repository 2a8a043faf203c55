// The stand-in GlobalShortcuts portal as a program of its own, for end-to-end tests:
//   fake_shortcuts_portal PICTURE.png FOLDER [--without]
// serves on the session bus (DBUS_SESSION_BUS_ADDRESS), prints "bound ID TRIGGER" for each
// shortcut bound, and sends Activated for every line "press ID" on stdin. Screenshots are
// PICTURE, written into FOLDER. --without: a portal that lacks GlobalShortcuts.
#include "FakePortal.h"
#include "FakeShortcutsPortal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool offered = !args.removeAll(QStringLiteral("--without"));
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: fake_shortcuts_portal PICTURE.png FOLDER [--without]\n");
        return 2;
    }
    FakePortal screenshots(QDBusConnection::sessionBus(), args.at(2));
    screenshots.picture = QImage(args.at(1));
    FakeShortcutsPortal portal(QDBusConnection::sessionBus(), offered);
    portal.screenshots = &screenshots;
    if (screenshots.picture.isNull() || !portal.publish()) {
        std::fprintf(stderr, "fake_shortcuts_portal: no picture or no session bus\n");
        return 1;
    }
    QObject::connect(&portal, &FakeShortcutsPortal::shortcutBound,
                     [](const QString &id, const QString &trigger) {
                         std::printf("bound %s %s\n", qPrintable(id), qPrintable(trigger));
                         std::fflush(stdout);
                     });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&portal, &input, &pending] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input.setEnabled(false); // the test closed its end
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end).trimmed();
            if (line.startsWith("press "))
                portal.press(QString::fromUtf8(line.mid(6)));
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
