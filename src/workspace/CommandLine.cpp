#include "CommandLine.h"

CommandLine parseCommandLine(const QStringList &arguments) {
    // Asking for help anywhere gets the help, whatever else is there.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")))
        return {CommandLine::Action::Help, {}};
    if (arguments == QStringList{QStringLiteral("--version")})
        return {CommandLine::Action::Version, {}};
    CommandLine line;
    for (const QString &argument : arguments) {
        if (argument != u"--capture" || line.action != CommandLine::Action::Start)
            return {CommandLine::Action::Invalid, argument};
        line.action = CommandLine::Action::Capture;
    }
    return line;
}

QString commandLineHelp() {
    return QStringLiteral(
        "Aufruf: quilma [--capture | --help | --version]\n"
        "\n"
        "Quilma nimmt Bildschirmausschnitte in der Displaygröße eines Handys auf. Es lebt im\n"
        "Infobereich der Kontrollleiste; ein zweiter Start zeigt das laufende Programm.\n"
        "\n"
        "  --capture  startet eine Aufnahme wie „Capture“ im Menü des Symbols; läuft Quilma\n"
        "             noch nicht, wird es zuerst gestartet. Gedacht für ein Tastenkürzel\n"
        "             der Arbeitsumgebung, etwa die Taste Druck.\n"
        "  --help     zeigt diese Hilfe.\n"
        "  --version  zeigt die Version.\n");
}
