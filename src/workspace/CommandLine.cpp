/*
 * Turns the program's arguments into one CommandLine, and turns a capture's options into a
 * blank-separated string and back by parsing them again behind a prepended --capture. Help wins
 * wherever it appears; --version and --settings count only as the sole argument. Everything else
 * must start with --capture, followed in any order by at most one --last and one --delay N. The
 * first argument that breaks these rules is returned as the offending one.
 */
#include "CommandLine.h"

CommandLine parseCommandLine(const QStringList &arguments) {
    // Asking for help anywhere gets the help, whatever else is there.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")))
        return {CommandLine::Action::Help, {}};
    if (arguments == QStringList{QStringLiteral("--version")})
        return {CommandLine::Action::Version, {}};
    if (arguments == QStringList{QStringLiteral("--settings")})
        return {CommandLine::Action::Settings, {}};
    CommandLine line;
    bool delayGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool capturing = line.action == CommandLine::Action::Capture;
        if (argument == u"--capture" && !capturing) {
            line.action = CommandLine::Action::Capture;
        } else if (argument == u"--last" && capturing && !line.last) {
            line.last = true;
        } else if (argument == u"--delay" && capturing && !delayGiven) {
            // --delay as the last argument has no number after it, so --delay itself is the
            // offending argument.
            if (i + 1 == arguments.size())
                return {CommandLine::Action::Invalid, argument};
            bool ok = false;
            const QString &seconds = arguments[++i];
            line.delaySeconds = seconds.toInt(&ok, 10);
            // The number must be plain decimal without a sign: "+5" is refused although toInt
            // accepts it, and "-1" or "3601" lie outside 0 to MaxDelaySeconds.
            if (!ok || seconds.startsWith(u'+') || line.delaySeconds < 0 ||
                line.delaySeconds > MaxDelaySeconds)
                return {CommandLine::Action::Invalid, seconds};
            delayGiven = true;
        } else {
            return {CommandLine::Action::Invalid, argument};
        }
    }
    return line;
}

QString captureOptions(const CommandLine &line) {
    QStringList options;
    if (line.last)
        options << QStringLiteral("--last");
    // A delay of 0 is left out, since parsing the options back gives the same default of 0.
    if (line.delaySeconds > 0)
        options << QStringLiteral("--delay") << QString::number(line.delaySeconds);
    return options.join(u' ');
}

CommandLine captureFromOptions(const QString &options) {
    // SkipEmptyParts makes an empty string give a plain capture with last false and delay 0;
    // "--last --delay 5" parses back to last true and a delay of 5.
    return parseCommandLine(QStringList{QStringLiteral("--capture")} +
                            options.split(u' ', Qt::SkipEmptyParts));
}

QString commandLineHelp() {
    return QStringLiteral(
        "Aufruf: quilma [--capture [--last] [--delay N] | --settings | --help | --version]\n"
        "\n"
        "Quilma nimmt Bildschirmausschnitte in der Displaygröße eines Handys auf. Es lebt im\n"
        "Infobereich der Kontrollleiste; ein zweiter Start zeigt das laufende Programm.\n"
        "\n"
        "  --capture  startet eine Aufnahme wie „Capture“ im Menü des Symbols; läuft Quilma\n"
        "             noch nicht, wird es zuerst gestartet. Gedacht für ein Tastenkürzel\n"
        "             der Arbeitsumgebung, etwa die Taste Druck.\n"
        "  --last     nimmt mit --capture den zuletzt übernommenen Bereich wieder auf, ohne\n"
        "             Auswahl, gleich in den Editor.\n"
        "  --delay N  wartet mit --capture erst N Sekunden (0 bis 3600); ein Menü oder\n"
        "             Tooltip, das bis dahin offen ist, kommt mit aufs Bild.\n"
        "  --settings öffnet die Einstellungen; läuft Quilma noch nicht, wird es zuerst\n"
        "             gestartet.\n"
        "  --help     zeigt diese Hilfe.\n"
        "  --version  zeigt die Version.\n");
}
