#pragma once

#include <QString>
#include <QStringList>

// What the program was started for.
struct CommandLine {
    enum class Action {
        Start,    // live in the tray, or show the running program
        Capture,  // the tray's "Capture", in the running program or a new one
        Settings, // the settings dialog, in the running program or a new one
        Help,     // print the options and end
        Version,  // print the version and end
        Invalid   // an unknown option or too many: print it and the options, end with an error
    };
    Action action = Action::Start;
    QString offending; // the argument that made it Invalid
    // Capture only: the last confirmed frame again, without the selection; and how long to
    // wait first, so that a menu or tooltip opened meanwhile is on the picture.
    bool last = false;
    int delaySeconds = 0;
};

// The longest delay --delay takes.
constexpr int MaxDelaySeconds = 3600;

// `arguments` without the program's name.
CommandLine parseCommandLine(const QStringList &arguments);

// A capture's options as a later start hands them to the running program: the arguments
// after --capture, separated by blanks; and back.
QString captureOptions(const CommandLine &line);
CommandLine captureFromOptions(const QString &options);

// The options, in German, as --help prints them.
QString commandLineHelp();
