/*
 * Checks parseCommandLine against tables of argument lists, each giving the expected action and
 * the argument the parser names as refused. It also checks that a capture survives captureOptions
 * and captureFromOptions unchanged. The tables fix the rules: no arguments start the program, a
 * help option wins wherever it stands, --version and --settings must stand alone, --last and
 * --delay only follow --capture, options are matched with case, and repeats are refused.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, OptionsAreReadAndAnythingElseIsRefused) {
    using A = CommandLine::Action;
    // offending is the argument the parser names as refused, and is empty for an accepted line.
    struct Case {
        QStringList arguments;
        A action;
        const char *offending;
    };
    // Help wins even after an unknown argument, as the --bogus row shows. A repeat is refused by
    // naming the repeated option, and --version or --settings paired with another option names
    // itself in either order.
    const Case cases[] = {
        {{}, A::Start, ""},
        {{"--capture"}, A::Capture, ""},
        {{"--help"}, A::Help, ""},
        {{"-h"}, A::Help, ""},
        {{"--version"}, A::Version, ""},
        {{"--version", "--capture"}, A::Invalid, "--version"},
        {{"--settings"}, A::Settings, ""},
        {{"--settings", "--capture"}, A::Invalid, "--settings"},
        {{"--capture", "--settings"}, A::Invalid, "--settings"},
        {{"--capture", "--help"}, A::Help, ""},
        {{"--bogus", "--help"}, A::Help, ""},
        {{"--capture", "--capture"}, A::Invalid, "--capture"},
        {{"--Capture"}, A::Invalid, "--Capture"},
        {{"bild.png"}, A::Invalid, "bild.png"},
        {{"--capture", "x"}, A::Invalid, "x"},
    };
    for (const Case &c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.offending, QString::fromUtf8(c.offending))
            << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLine, ACaptureTakesTheLastFrameAndADelayInWholeSeconds) {
    using A = CommandLine::Action;
    struct Case {
        QStringList arguments;
        A action;
        bool last;
        int delay;
        const char *offending;
    };
    // A delay must be plain digits from 0 to 3600. A sign, a fraction or 3601 is refused by naming
    // the value, a missing value by naming --delay, and an option in the value's place by naming
    // that option.
    const Case cases[] = {
        {{"--capture", "--last"}, A::Capture, true, 0, ""},
        {{"--capture", "--delay", "2"}, A::Capture, false, 2, ""},
        {{"--capture", "--delay", "0"}, A::Capture, false, 0, ""},
        {{"--capture", "--delay", "3600", "--last"}, A::Capture, true, 3600, ""},
        {{"--capture", "--last", "--delay", "5"}, A::Capture, true, 5, ""},
        {{"--capture", "--delay", "3601"}, A::Invalid, false, 0, "3601"},
        {{"--capture", "--delay", "-1"}, A::Invalid, false, 0, "-1"},
        {{"--capture", "--delay", "+2"}, A::Invalid, false, 0, "+2"},
        {{"--capture", "--delay", "2.5"}, A::Invalid, false, 0, "2.5"},
        {{"--capture", "--delay", "--last"}, A::Invalid, false, 0, "--last"},
        {{"--capture", "--delay"}, A::Invalid, false, 0, "--delay"},
        {{"--capture", "--delay", "1", "--delay", "2"}, A::Invalid, false, 0, "--delay"},
        {{"--capture", "--last", "--last"}, A::Invalid, false, 0, "--last"},
        {{"--last"}, A::Invalid, false, 0, "--last"},
        {{"--delay", "2", "--capture"}, A::Invalid, false, 0, "--delay"},
    };
    for (const Case &c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        const std::string trace = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, c.action) << trace;
        EXPECT_EQ(line.offending, QString::fromUtf8(c.offending)) << trace;
        // Refused rows fill last and delay with unused zeros, so only captures are compared.
        if (c.action != A::Capture)
            continue;
        EXPECT_EQ(line.last, c.last) << trace;
        EXPECT_EQ(line.delaySeconds, c.delay) << trace;
        // The running program gets the same capture from the options that a later start
        // hands it.
        const CommandLine handed = captureFromOptions(captureOptions(line));
        EXPECT_EQ(handed.action, A::Capture) << trace;
        EXPECT_EQ(handed.last, c.last) << trace;
        EXPECT_EQ(handed.delaySeconds, c.delay) << trace;
    }
    // A capture without --last or --delay becomes an empty options string.
    EXPECT_EQ(captureOptions(parseCommandLine({"--capture"})), QString());
    EXPECT_EQ(captureFromOptions(QStringLiteral("--bogus")).action, A::Invalid);
}

// Only the presence of each option name is checked, not the wording around it.
TEST(CommandLine, TheHelpNamesEveryOption) {
    const QString help = commandLineHelp();
    EXPECT_TRUE(help.contains(QStringLiteral("--last")));
    EXPECT_TRUE(help.contains(QStringLiteral("--delay")));
    EXPECT_TRUE(help.contains(QStringLiteral("--capture")));
    EXPECT_TRUE(help.contains(QStringLiteral("--settings")));
    EXPECT_TRUE(help.contains(QStringLiteral("--help")));
    EXPECT_TRUE(help.contains(QStringLiteral("--version")));
}
