#include "CaptureKey.h"
#include "CommandLine.h"
#include "FontWarmUp.h"
#include "Form1.h"
#include "ProgramStyle.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "StoreProblemBoxes.h"
#include "TerminationSignals.h"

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
    // Answered before any connection to a display is made.
    if (line.action == CommandLine::Action::Version) {
        std::printf("Quilma %s\n", QUILMA_VERSION);
        return 0;
    }
    if (line.action == CommandLine::Action::Invalid) {
        std::fprintf(stderr, "quilma: unbekanntes Argument „%s“\n\n%s",
                     line.offending.toLocal8Bit().constData(),
                     commandLineHelp().toLocal8Bit().constData());
        return 2;
    }
    const bool capture = line.action == CommandLine::Action::Capture;
    const bool openSettings = line.action == CommandLine::Action::Settings;

    // Handed to the running instance before any toolkit start-up: a capture key shows the
    // frozen screen sooner.
    platform::SingleInstance instance(QStringLiteral("quilma"));
    QByteArray request = platform::SingleInstance::ShowRequest;
    if (capture) {
        request = platform::SingleInstance::CaptureRequest;
        if (const QString options = captureOptions(line); !options.isEmpty())
            request += ' ' + options.toUtf8();
    } else if (openSettings) {
        request = platform::SingleInstance::SettingsRequest;
    }
    switch (instance.start(request)) {
    case platform::SingleInstance::Outcome::Delivered:
        return 0;
    case platform::SingleInstance::Outcome::Failed:
        std::fprintf(stderr, "%s\n", qPrintable(instance.errorString()));
        return 1;
    case platform::SingleInstance::Outcome::Running:
        break;
    }
    // The selection window must lie over the whole desktop at exact screen positions,
    // which Wayland does not let a program do; Xwayland does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    platform::FontWarmUp fonts;
    QApplication app(argc, argv);
    fonts.wait();
    QApplication::setApplicationName(QStringLiteral("quilma"));
    QApplication::setApplicationVersion(QStringLiteral(QUILMA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quilma"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quilma.svg")));
    QApplication::setStyle(new ProgramStyle);
    // Started from the desktop menu, nobody reads stderr.
    platform::showStoreProblemsInBoxes();
    // The program lives in the tray: closing a window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    instance.listen();

    // Ending by a signal takes the road of "Beenden"; one that comes during the start-up
    // waits until the program stands.
    platform::TerminationSignals termination;
    Form1 *loaded = nullptr;
    bool endWhenLoaded = false;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &app,
                     [&loaded, &endWhenLoaded] {
                         if (loaded)
                             loaded->mnuExit_Click();
                         else
                             endWhenLoaded = true;
                     });

    // Qt's own dialogs and buttons in German, like the rest of the program.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    Form1 form;
    QObject::connect(&form, &Form1::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.Form_Load();
    // A start that came while this one was starting is answered now that it is ready.
    QObject::connect(&instance, &platform::SingleInstance::requestReceived, &form,
                     [&form](const QByteArray &request) {
                         const QByteArray &capture = platform::SingleInstance::CaptureRequest;
                         if (request == platform::SingleInstance::ShowRequest) {
                             form.mnuShow_Click();
                         } else if (request == platform::SingleInstance::SettingsRequest) {
                             QTimer::singleShot(0, &form, [&form] { form.mnuSettings_Click(); });
                         } else if (request == capture || request.startsWith(capture + ' ')) {
                             const CommandLine asked =
                                 captureFromOptions(QString::fromUtf8(request.mid(capture.size())));
                             // Queued: the capture waits for the user, and the request's
                             // connection should not wait with it.
                             if (asked.action == CommandLine::Action::Capture)
                                 QTimer::singleShot(0, &form, [&form, asked] {
                                     form.captureRequested(asked.last, asked.delaySeconds);
                                 });
                         }
                     });
    instance.acceptRequests();
    listenForCaptureKey(form);
    loaded = &form;
    if (endWhenLoaded) {
        form.mnuExit_Click();
        return QApplication::exec();
    }
    if (settings::readShowAtStart())
        form.mnuShow_Click();
    if (openSettings)
        QTimer::singleShot(0, &form, [&form] { form.mnuSettings_Click(); });
    else if (capture)
        QTimer::singleShot(0, &form,
                           [&form, line] { form.captureRequested(line.last, line.delaySeconds); });
    return QApplication::exec();
}
