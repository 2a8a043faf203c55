#include "Form1.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    // Answered before any connection to a display is made.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Quilma %s\n", QUILMA_VERSION);
        return 0;
    }
    // The selection window must lie over the whole desktop at exact screen positions,
    // which Wayland does not let a program do; Xwayland does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quilma"));
    QApplication::setApplicationVersion(QStringLiteral(QUILMA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quilma"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quilma.svg")));
    // The program lives in the tray: closing a window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::SingleInstance instance(QStringLiteral("quilma"));
    if (!instance.isPrimary())
        return instance.notifyPrimary() ? 0 : 1;

    // Qt's own dialogs and buttons in German, like the rest of the program.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    Form1 form;
    QObject::connect(&instance, &platform::SingleInstance::showRequested, &form,
                     &Form1::mnuShow_Click);
    QObject::connect(&form, &Form1::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.Form_Load();
    return QApplication::exec();
}
