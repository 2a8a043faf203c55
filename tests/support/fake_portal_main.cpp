// The stand-in desktop portal as a program of its own, for end-to-end tests:
//   fake_portal PICTURE.png FOLDER
// serves PICTURE on the session bus (DBUS_SESSION_BUS_ADDRESS), writing each screenshot
// into FOLDER, and prints "request N parent WINDOW" for every request (WINDOW as the
// caller named it, empty for none).
#include "FakePortal.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: fake_portal PICTURE.png FOLDER\n");
        return 2;
    }
    FakePortal portal(QDBusConnection::sessionBus(), args.at(2));
    portal.picture = QImage(args.at(1));
    if (portal.picture.isNull() || !portal.publish()) {
        std::fprintf(stderr, "fake_portal: no picture or no session bus\n");
        return 1;
    }
    QObject::connect(&portal, &FakePortal::requested, [&portal](int count) {
        std::printf("request %d parent %s\n", count, qPrintable(portal.lastParentWindow()));
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
