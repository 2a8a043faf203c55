#pragma once

#include <QString>
#include <QStringList>

// What the program was started for.
struct CommandLine {
    enum class Action {
        Start,   // live in the tray, or show the running program
        Capture, // the tray's "Capture", in the running program or a new one
        Help,    // print the options and end
        Version, // print the version and end
        Invalid  // an unknown option or too many: print it and the options, end with an error
    };
    Action action = Action::Start;
    QString offending; // the argument that made it Invalid
};

// `arguments` without the program's name.
CommandLine parseCommandLine(const QStringList &arguments);

// The options, in German, as --help prints them.
QString commandLineHelp();
