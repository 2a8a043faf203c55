// The stand-in desktop portal as a program of its own, for end-to-end tests:
//   fake_portal PICTURE.png FOLDER [DELAYS]
// serves PICTURE on the session bus (DBUS_SESSION_BUS_ADDRESS), writing each screenshot
// into FOLDER, answering request N after the Nth of the comma-separated DELAYS in
// milliseconds (at once past their end), and prints "request N parent WINDOW" for every request
// (WINDOW as the caller named it, empty for none).
#include "FakePortal.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: fake_portal PICTURE.png FOLDER [DELAYS]\n");
        return 2;
    }
    FakePortal portal(QDBusConnection::sessionBus(), args.at(2));
    portal.picture = QImage(args.at(1));
    if (portal.picture.isNull() || !portal.publish()) {
        std::fprintf(stderr, "fake_portal: no picture or no session bus\n");
        return 1;
    }
    const QStringList delays = args.value(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Called before the request's answer is timed.
    QObject::connect(&portal, &FakePortal::requested, [&portal, delays](int count) {
        portal.answerAfterMs = delays.value(count - 1, QStringLiteral("20")).toInt();
        std::printf("request %d parent %s\n", count, qPrintable(portal.lastParentWindow()));
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
