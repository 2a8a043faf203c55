#include "CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, OptionsAreReadAndAnythingElseIsRefused) {
    using A = CommandLine::Action;
    struct Case {
        QStringList arguments;
        A action;
        const char *offending;
    };
    const Case cases[] = {
        {{}, A::Start, ""},
        {{"--capture"}, A::Capture, ""},
        {{"--help"}, A::Help, ""},
        {{"-h"}, A::Help, ""},
        {{"--version"}, A::Version, ""},
        {{"--version", "--capture"}, A::Invalid, "--version"},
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

TEST(CommandLine, TheHelpNamesEveryOption) {
    const QString help = commandLineHelp();
    EXPECT_TRUE(help.contains(QStringLiteral("--capture")));
    EXPECT_TRUE(help.contains(QStringLiteral("--help")));
    EXPECT_TRUE(help.contains(QStringLiteral("--version")));
}
