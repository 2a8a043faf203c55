/*
 * Checks two parsers for FTP connection settings against tables of inputs. ftpModeFromText maps a
 * mode word to an FtpMode or refuses it. ftpAddressFromText splits a host text into a host and a
 * port, and uses the port it is given when the text has none. Each row runs through its parser and
 * prints the input on failure, so a broken row can be found.
 */
#include "FtpConnection.h"

#include <gtest/gtest.h>

using platform::FtpMode;

TEST(FtpConnection, ConnectionModeTextsIgnoreCaseAndBlanksAndRefuseTheRest) {
    // An empty or blank text counts as Passive. Near misses give nullopt rather than a guess: a
    // misspelt word, a space in place of the hyphen, or a spelling the parser does not list.
    const std::pair<const char *, std::optional<FtpMode>> cases[] = {
        {"passive", FtpMode::Passive},
        {"Passiv", FtpMode::Passive},
        {"", FtpMode::Passive},
        {"  ", FtpMode::Passive},
        {"ACTIVE", FtpMode::Active},
        {" aktiv\t", FtpMode::Active},
        {"tls", FtpMode::Tls},
        {"Tls ", FtpMode::Tls},
        {"ftps", std::nullopt},
        {"1", std::nullopt},
        {"pasive", std::nullopt},
        {"tls-wenn-möglich", FtpMode::TlsIfOffered},
        {" TLS-WENN-MÖGLICH ", FtpMode::TlsIfOffered},
        {"tls-wenn-moeglich", FtpMode::TlsIfOffered},
        {"Tls-Optional", FtpMode::TlsIfOffered},
        {"tls-wenn-moglich", std::nullopt},
        {"tls optional", std::nullopt},
        {"tls-", std::nullopt},
    };
    for (auto [text, mode] : cases)
        EXPECT_EQ(platform::ftpModeFromText(QString::fromUtf8(text)), mode) << '"' << text << '"';
}

TEST(FtpConnection, AHostWithAPortOverridesTheGivenPort) {
    const struct {
        const char *text;
        const char *host;
        int port;
    } cases[] = {
        {"ftp.example.org", "ftp.example.org", 21},
        {" ftp.example.org ", "ftp.example.org", 21},
        {"ftp.example.org:2121", "ftp.example.org", 2121},
        {"127.0.0.1:65535", "127.0.0.1", 65535},
        {"[::1]", "::1", 21},
        {"[::1]:2121", "::1", 2121},
        {"::1", "::1", 21},
        {"", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:65536", nullptr, 0},
        {"host:-5", nullptr, 0},
        {"host:21x", nullptr, 0},
        {":21", nullptr, 0},
        {"[::1]x", nullptr, 0},
        {"a b", nullptr, 0},
        {"host/path", nullptr, 0},
    };
    for (const auto &c : cases) {
        // The 21 passed here is the fallback, so only rows with ":port" expect another number. A
        // bracketed IPv6 host loses its brackets, and a bare "::1" is taken whole as the host.
        const auto address = platform::ftpAddressFromText(QString::fromUtf8(c.text), 21);
        // A null host marks a row the parser must refuse; the port is then not checked.
        if (!c.host) {
            EXPECT_FALSE(address) << c.text;
            continue;
        }
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
}
