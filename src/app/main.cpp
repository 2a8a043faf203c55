#include "CommandLine.h"
#include "Form1.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (line.action == CommandLine::Action::Help) {
        std::fputs(commandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.action == CommandLine::Action::Invalid) {
        std::fprintf(stderr, "quilma: unbekanntes Argument „%s“\n\n%s",
                     line.offending.toLocal8Bit().constData(),
                     commandLineHelp().toLocal8Bit().constData());
        return 2;
    }
    const bool capture = line.action == CommandLine::Action::Capture;

    // The selection window must lie over the whole desktop at exact screen positions,
    // which Wayland does not let a program do; Xwayland does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quilma"));
    QApplication::setApplicationVersion(QStringLiteral("3.0"));
    QApplication::setDesktopFileName(QStringLiteral("quilma"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quilma.svg")));
    // The program lives in the tray: closing a window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::SingleInstance instance(QStringLiteral("quilma"));
    if (!instance.isPrimary())
        return instance.notifyPrimary(3000, capture ? platform::SingleInstance::Request::Capture
                                                    : platform::SingleInstance::Request::Show)
                   ? 0
                   : 1;

    // Qt's own dialogs and buttons in German, like the rest of the program.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    Form1 form;
    QObject::connect(&instance, &platform::SingleInstance::showRequested, &form,
                     &Form1::mnuShow_Click);
    // Queued: the capture waits for the user, and the asking program should not wait with it.
    QObject::connect(&instance, &platform::SingleInstance::captureRequested, &form,
                     &Form1::captureRequested, Qt::QueuedConnection);
    QObject::connect(&form, &Form1::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.Form_Load();
    if (capture)
        QTimer::singleShot(0, &form, &Form1::captureRequested);
    return QApplication::exec();
}
